#!/usr/bin/env bash
# Long fuzzing runs: every libFuzzer harness, then the API fuzzer, for a given time or number of
# executions each. New corpus entries that reach new code are kept; crashes and slow inputs are
# saved and reported. The short runs of scripts/test.sh stay as they are.
#
#   bash scripts/fuzz_long.sh [-t SECONDS | -n RUNS] [-o FOLDER] [NAME...]
#
#   -t SECONDS  time per harness (default 600)
#   -n RUNS     executions per harness instead (calls, for the API fuzzer)
#   -o FOLDER   where new corpus entries go, in one subfolder per harness
#               (default tests/fuzz/corpus, the committed seeds)
#   NAME...     harnesses to run, such as draw_fuzz or api (default: every one)
#
# Findings go to build-fuzz/long/<name>/findings/; libFuzzer's own output to build-logs/long-<name>.log.
# FUZZ_TIMEOUT (seconds per input, default 10) and API_FUZZ_SEED (first seed, default: the time)
# may be set. Exits non-zero when any harness found something.
set -uo pipefail
source "$(dirname "$0")/common.sh"
source "$(dirname "$0")/fuzz_common.sh"
cd "$ROOT"

seconds=600 runs="" out="tests/fuzz/corpus"
while getopts "t:n:o:h" opt; do
  case "$opt" in
    t) seconds="$OPTARG" ;;
    n) runs="$OPTARG" ;;
    o) out="$OPTARG" ;;
    *) sed -n '2,16p' "$0"; exit 2 ;;
  esac
done
shift $((OPTIND - 1))
mkdir -p build-logs "$out"
out="$(cd "$out" && pwd)"

command -v clang++ >/dev/null 2>&1 || { echo "clang++ is needed for the fuzz build"; exit 1; }
build_tree build-fuzz -DVANDREL_FUZZ=ON -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ || exit 1

names=("$@")
if [ ${#names[@]} -eq 0 ]; then
  for harness in build-fuzz/*_fuzz; do [ -f "$harness" ] && [ -x "$harness" ] && names+=("$(basename "$harness")"); done
  names+=(api)
fi

failed=()
count_files() { find "$1" -maxdepth 1 -type f 2>/dev/null | wc -l; }

# run_harness NAME: runs it on a private working corpus seeded from the kept one, then merges
# into the kept corpus only the inputs that add coverage, so it grows by what is new.
run_harness() {
  local name="$1" exe="build-fuzz/$1"
  [ -x "$exe" ] || { echo "no harness $exe"; return 1; }
  local home="build-fuzz/long/$name" keep="$out/$name" log="build-logs/long-$name.log" flags
  mkdir -p "$home/corpus" "$home/findings" "$keep"
  mapfile -t flags < <(fuzz_flags "$name")
  local limit=(-max_total_time="$seconds"); [ -n "$runs" ] && limit=(-runs="$runs")
  local before; before="$(count_files "$keep")"
  "$exe" "${limit[@]}" "${flags[@]}" -artifact_prefix="$home/findings/" -print_final_stats=1 \
    "$home/corpus" "$keep" >"$log" 2>&1
  local rc=$?
  # Merging needs no time-out of its own beyond the per-input one.
  "$exe" -merge=1 "${flags[@]}" "$keep" "$home/corpus" >>"$log" 2>&1
  local added=$(( $(count_files "$keep") - before ))
  local done_line; done_line="$(grep -E '^Done [0-9]+ runs' "$log" | tail -n 1)"
  echo "$name: ${done_line:-no summary (see $log)}; $added new corpus entries in $keep"
  if [ $rc -ne 0 ]; then
    echo "$name: FINDING, exit status $rc; inputs in $home/findings/:"
    ls "$home/findings/" | sed 's/^/  /'
    grep -E 'ERROR|Timeout|timeout|SUMMARY|deadly signal' "$log" | head -n 5 | sed 's/^/  /'
    return 1
  fi
}

run_api() {
  build_tree build "${MAIN_TREE[@]}" || return 1
  local limit=(--seconds "$seconds"); [ -n "$runs" ] && limit=(--seconds 1e9 --max-calls "$runs")
  env PYTHONPATH="$ROOT/build" "$PYTHON" tests/fuzz/api_fuzz.py "${limit[@]}" \
    --seed "${API_FUZZ_SEED:-$(date +%s)}" --out "$ROOT/build-fuzz/long/api"
}

for name in "${names[@]}"; do
  echo "=== $name"
  if [ "$name" = api ]; then run_api || failed+=(api); else run_harness "$name" || failed+=("$name"); fi
done

echo
if [ ${#failed[@]} -ne 0 ]; then
  echo "Findings in: ${failed[*]}"
  exit 1
fi
echo "No findings."
