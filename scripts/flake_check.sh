#!/usr/bin/env bash
# Runs the real-window tests (tests/e2e, under Xvfb) N times in a row, 20 unless told, while the
# machine is busy with a parallel build, and names every test that failed in any run. Timing
# faults show under load; a test that fails here is mended at its cause, never with a retry or a
# longer sleep. Exits non-zero when any run failed.
#
#   bash scripts/flake_check.sh [-n N] [--no-load] [pytest arguments...]
#
# --no-load skips the build beside the runs, for a machine that is loaded already. Further
# arguments go to pytest, e.g. -k record to repeat one test.
set -uo pipefail
source "$(dirname "$0")/common.sh"
cd "$ROOT"

runs=20 load=1 extra=()
while [ $# -gt 0 ]; do
  case "$1" in
    -n) runs="$2"; shift ;;
    --no-load) load=0 ;;
    *) extra+=("$1") ;;
  esac
  shift
done

bash scripts/install_deps.sh test || exit 1
build_tree build "${MAIN_TREE[@]}" || exit 1
logs="$ROOT/build-logs/flake"
rm -rf "$logs" && mkdir -p "$logs"

if [ "$load" -eq 1 ]; then
  # A build from nothing on every core, again and again, without ccache so that it compiles. It
  # runs in a session of its own, so that the whole group can be stopped at the end.
  scratch="$(mktemp -d)"
  CCACHE_DISABLE=1 setsid bash -c 'while :; do
      rm -rf "$2/tree"
      cmake -S "$1" -B "$2/tree" -DCMAKE_BUILD_TYPE=Release >/dev/null 2>&1 &&
        cmake --build "$2/tree" -j "$3" >/dev/null 2>&1
    done' load "$ROOT" "$scratch" "$JOBS" &
  loader=$!
  trap 'kill -- -"$loader" 2>/dev/null; wait "$loader" 2>/dev/null; rm -rf "$scratch"' EXIT
  echo "Loading the machine with a parallel build (pid $loader)."
fi

declare -A failures=()
clean=0
for run in $(seq "$runs"); do
  log="$logs/run-$run.log"
  env PYTHONPATH="$ROOT/build" VANDREL_BUILD="$ROOT/build" SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=dummy \
    "$PYTHON" -m pytest -q -p no:cacheprovider -rf tests/e2e "${extra[@]}" >"$log" 2>&1
  rc=$?
  if [ $rc -eq 0 ]; then
    clean=$((clean + 1))
    echo "run $run/$runs: clean ($(tail -n 1 "$log" | tr -d '='))"
    continue
  fi
  echo "run $run/$runs: FAILED (log: $log)"
  found=0
  while IFS= read -r line; do
    echo "  $line"
    name="${line#* }"; name="${name%% - *}"
    failures[$name]=$(( ${failures[$name]:-0} + 1 ))
    found=1
  done < <(grep -E '^(FAILED|ERROR) ' "$log")
  [ $found -eq 1 ] || { tail -n 20 "$log" | sed 's/^/  /'; failures["(no test named; exit $rc)"]=$(( ${failures["(no test named; exit $rc)"]:-0} + 1 )); }
done

echo
echo "$clean of $runs runs clean."
if [ ${#failures[@]} -ne 0 ]; then
  echo "Failures by test:"
  for name in "${!failures[@]}"; do printf '  %3d  %s\n' "${failures[$name]}" "$name"; done | sort -rn
  exit 1
fi
