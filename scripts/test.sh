#!/usr/bin/env bash
# Builds Vandrel and runs every test: unit tests (ctest), the Python tests (pytest), the examples
# headless, the real-window tests under Xvfb, a short run of the API fuzzer, the unit tests (with
# leak checking), the Python tests and the API fuzzer again under AddressSanitizer and
# UndefinedBehaviorSanitizer, the mixer tests under ThreadSanitizer, and a short run of each
# libFuzzer harness. Exits non-zero when anything fails.
set -uo pipefail
source "$(dirname "$0")/common.sh"
source "$(dirname "$0")/fuzz_common.sh"
cd "$ROOT"
bash scripts/install_deps.sh || exit 1
mkdir -p build-logs

failed=()
step() {  # step NAME COMMAND...: run, remember a failure, keep going
  local name="$1"; shift
  echo "=== $name"
  "$@" || { echo "*** FAILED: $name"; failed+=("$name"); }
}

export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy

run_ctest() {  # run_ctest BUILD_DIR [ctest args...]: the summary, or the failures in full
  local dir="$1"; shift
  local log="$ROOT/build-logs/ctest-$(basename "$dir").log"
  (cd "$dir" && ctest --output-on-failure -j "$JOBS" "$@") >"$log" 2>&1
  local rc=$?
  if [ $rc -ne 0 ]; then tail -n 80 "$log"; else grep -E '^[0-9]+% tests passed|^Total Test time|No tests were found' "$log"; fi
  return $rc
}
run_pytest() {  # run_pytest BUILD_DIR TEST_DIR [extra env...]
  local dir="$1" tests="$2"; shift 2
  env PYTHONPATH="$ROOT/$dir" VANDREL_BUILD="$ROOT/$dir" "$@" "$PYTHON" -m pytest -q -p no:cacheprovider "$tests"
}

# run_api_fuzz BUILD_DIR SECONDS CALL_LIMIT RSS_MB [env...]: seeded random calls over the whole
# Python API for a bounded time, each allowed CALL_LIMIT seconds of processor time and the process
# RSS_MB of memory. The seeds are fixed, so a run repeats; a failure prints a replay command.
run_api_fuzz() {
  local dir="$1" seconds="$2" limit="$3" rss="$4"; shift 4
  env PYTHONPATH="$ROOT/$dir" "$@" "$PYTHON" tests/fuzz/api_fuzz.py --seconds "$seconds" \
    --call-limit "$limit" --rss-limit-mb "$rss" --out "$ROOT/build-logs/api-fuzz-$(basename "$dir")"
}

# 1. Release build: unit tests, Python tests, examples, real-window tests, the API fuzzer.
step "build" build_tree build -DCMAKE_BUILD_TYPE=Release
step "unit tests" run_ctest build
step "python tests" run_pytest build tests/python
step "examples" run_pytest build tests/examples
if command -v xvfb-run >/dev/null 2>&1; then
  step "real-window tests" run_pytest build tests/e2e SDL_VIDEODRIVER=x11
fi
step "api fuzz" run_api_fuzz build "${API_FUZZ_SECONDS:-30}" 1 1024

# 2. AddressSanitizer + UndefinedBehaviorSanitizer. The unit tests run with leak checking. Python
# itself is not instrumented, so for the Python runs the runtime is preloaded and leak checking
# (which would report the interpreter's own allocations) is off.
asan_options=abort_on_error=1:detect_leaks=1
ubsan_env=UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
asan_py_env=(ASAN_OPTIONS=detect_leaks=0:abort_on_error=1 "$ubsan_env")
step "asan build" build_tree build-asan -DVANDREL_SANITIZE=address,undefined
run_asan_ctest() {
  (export ASAN_OPTIONS="$asan_options" "$ubsan_env"; run_ctest build-asan)
}
step "asan unit tests" run_asan_ctest
preload="$(g++ -print-file-name=libasan.so):$(g++ -print-file-name=libubsan.so)"
step "asan python tests" run_pytest build-asan tests/python "${asan_py_env[@]}" LD_PRELOAD="$preload"
# Sanitized calls run a few times slower and keep freed memory in quarantine for a while.
step "asan api fuzz" run_api_fuzz build-asan "${API_FUZZ_ASAN_SECONDS:-20}" 3 2048 "${asan_py_env[@]}" \
  LD_PRELOAD="$preload"

# 3. ThreadSanitizer for the tests that run the mixer while its callback runs.
step "tsan build" build_tree build-tsan -DVANDREL_SANITIZE=thread -DVANDREL_MODULE=OFF
step "tsan tests" run_ctest build-tsan -L tsan --no-tests=ignore

# 4. Fuzzers, a few seconds each, when clang can build them. New inputs they find stay in the
# build folder; the committed seeds live in tests/fuzz/corpus/<name>/.
# A crash or slow input is saved under build-fuzz/findings-<name>/; scripts/fuzz_long.sh runs the
# same harnesses for as long as wanted and keeps the new corpus entries.
run_fuzzer() {
  local name; name="$(basename "$1")"
  local work="build-fuzz/corpus-$name" seeds="tests/fuzz/corpus/$name" log="build-logs/$name.log"
  local findings="build-fuzz/findings-$name/" flags
  mkdir -p "$work" "$findings"
  mapfile -t flags < <(fuzz_flags "$name")
  local dirs=("$work"); [ -d "$seeds" ] && dirs+=("$seeds")
  if "$1" -max_total_time="${FUZZ_SECONDS:-20}" "${flags[@]}" -artifact_prefix="$findings" "${dirs[@]}" \
      >"$log" 2>&1; then
    grep -E '^Done [0-9]+ runs' "$log" || tail -n 1 "$log"
  else
    tail -n 40 "$log"
    return 1
  fi
}
if command -v clang++ >/dev/null 2>&1; then
  step "fuzz build" build_tree build-fuzz -DVANDREL_FUZZ=ON -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++
  for fuzzer in build-fuzz/*_fuzz; do
    [ -x "$fuzzer" ] && step "fuzz $(basename "$fuzzer")" run_fuzzer "$fuzzer"
  done
fi

echo
if [ ${#failed[@]} -ne 0 ]; then
  echo "FAILED steps: ${failed[*]}"
  exit 1
fi
echo "All test steps passed."
