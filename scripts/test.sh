#!/usr/bin/env bash
# Checks the formatting against .clang-format, builds Vandrel with warnings as errors and runs every
# test: unit tests (ctest), the Python tests (pytest), the examples headless, the real-window tests
# under Xvfb, the stub check (stubtest), an offline `pip install` into a throwaway venv, the unit and
# Python tests again under AddressSanitizer and UndefinedBehaviorSanitizer, the mixer tests under
# ThreadSanitizer, a short run of the API fuzzer (Release and sanitized; the sanitized unit tests
# also check for leaks), and a short run of each fuzzer. Exits non-zero when anything fails.
set -uo pipefail
source "$(dirname "$0")/common.sh"
source "$(dirname "$0")/fuzz_common.sh"
cd "$ROOT"
bash scripts/install_deps.sh test || exit 1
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
# The same, spread over the machine's cores (pytest-xdist); for suites whose tests share no window.
run_pytest_parallel() {
  local dir="$1" tests="$2"; shift 2
  env PYTHONPATH="$ROOT/$dir" VANDREL_BUILD="$ROOT/$dir" "$@" "$PYTHON" -m pytest -q -p no:cacheprovider \
    -n "$JOBS" "$tests"
}

# 0. Formatting: every C++ source and header must be as clang-format (Debian's package
# clang-format) leaves it. The drift is listed by file; `clang-format -i FILE` mends it.
check_format() {
  command -v clang-format >/dev/null 2>&1 || { echo "clang-format is not installed"; return 1; }
  local files drifted=()
  mapfile -t files < <(git ls-files '*.cpp' '*.h' ':!third_party')
  for f in "${files[@]}"; do
    clang-format --dry-run --Werror "$f" >/dev/null 2>&1 || drifted+=("$f")
  done
  [ ${#drifted[@]} -eq 0 ] && return 0
  printf 'not formatted: %s\n' "${drifted[@]}"
  return 1
}
step "formatting" check_format

# run_api_fuzz BUILD_DIR SECONDS CALL_LIMIT RSS_MB [env...]: seeded random calls over the whole
# Python API for a bounded time, each allowed CALL_LIMIT seconds of processor time and the process
# RSS_MB of memory. The seeds are fixed, so a run repeats; a failure prints a replay command.
run_api_fuzz() {
  local dir="$1" seconds="$2" limit="$3" rss="$4"; shift 4
  env PYTHONPATH="$ROOT/$dir" "$@" "$PYTHON" tests/fuzz/api_fuzz.py --seconds "$seconds" \
    --call-limit "$limit" --rss-limit-mb "$rss" --out "$ROOT/build-logs/api-fuzz-$(basename "$dir")" \
    --skip "$API_FUZZ_SKIP"
}
# Names left out of the API fuzz while a finding in them is mended (none now). The calls whose cost
# grows without bound by design (the README's Limits: draw_ellipse's radii, TrueType sizes and line
# lengths) are fuzzed with arguments bounded to what games use; api_fuzz.py's Gen.bounded says how.
API_FUZZ_SKIP="${API_FUZZ_SKIP-}"

# Every build below treats a compiler warning as an error.
werror=(-DVANDREL_WERROR=ON)

# 1. Release build: unit tests, Python tests, examples, real-window tests.
step "build" build_tree build "${MAIN_TREE[@]}" "${werror[@]}"
step "unit tests" run_ctest build
step "python tests" run_pytest_parallel build tests/python
step "examples" run_pytest_parallel build tests/examples
if command -v xvfb-run >/dev/null 2>&1; then
  step "real-window tests" run_pytest build tests/e2e SDL_VIDEODRIVER=x11
fi
# The browser build and its tests in headless Chromium. The first build of the libraries takes
# long (see scripts/build_web.sh); later runs reuse them and rebuild only the engine's changed
# files. VANDREL_WEB_TESTS=0 leaves the step out, for a quicker run on a developer's machine.
run_web_tests() {
  local runtime tool
  for tool in emcc chromium dpkg-source; do
    command -v "$tool" >/dev/null 2>&1 ||
      { echo "$tool is missing: bash scripts/install_deps.sh test installs it"; return 1; }
  done
  runtime=$(bash "$ROOT/scripts/build_web.sh") || return 1
  run_pytest build tests/web VANDREL_WEB_RUNTIME="$runtime"
}
if [ "${VANDREL_WEB_TESTS:-1}" = 0 ]; then
  echo "=== browser tests: left out (VANDREL_WEB_TESTS=0)"
else
  step "browser tests (VANDREL_WEB_TESTS=0 leaves them out)" run_web_tests
fi
# The committed stubs (the core's and the vandrel package's) against the built modules;
# scripts/stubtest_allowlist.txt says why each allowed name differs, scripts/stubtest_mypy.ini why
# the package's plain Python modules are not type-checked here.
run_stubtest() {
  (cd build && MYPYPATH=. PYTHONPATH=. "$PYTHON" -m mypy.stubtest \
    --mypy-config-file "$ROOT/scripts/stubtest_mypy.ini" \
    --allowlist "$ROOT/scripts/stubtest_allowlist.txt" _pyselvane vandrel)
}
step "stub check" run_stubtest
# `pip install .` into a throwaway venv, offline, then an example run from outside the source tree.
pip_install_check() {
  local tmp rc; tmp="$(mktemp -d)"
  "$PYTHON" -m venv --system-site-packages "$tmp/env" &&
    "$tmp/env/bin/pip" install -q --no-build-isolation --no-index "$ROOT" &&
    ls "$tmp"/env/lib/python3*/site-packages/{_pyselvane.pyi,py.typed,_pyselvane-stubs/__init__.pyi,vandrel/__init__.pyi,vandrel/py.typed} >/dev/null &&
    cp examples/02_shapes.py "$tmp/" &&
    (cd "$tmp" && env -u PYTHONPATH VANDREL_MAX_FRAMES=5 "$tmp/env/bin/python" 02_shapes.py)
  rc=$?; rm -rf "$tmp"; return $rc
}
step "pip install" pip_install_check
# Two processor seconds a call: the slowest call by design, a ten-minute tone built whole, takes
# 0.6 to 0.9 s here depending on what else the machine runs, so one second left too little room.
step "api fuzz" run_api_fuzz build "${API_FUZZ_SECONDS:-30}" 2 1024
# Damaged Tiled maps, from a fixed seed: each must be refused with a clear error.
run_tiled_fuzz() {
  env PYTHONPATH="$ROOT/build" "$PYTHON" tests/fuzz/tiled_fuzz.py --seconds "${TILED_FUZZ_SECONDS:-20}" \
    --out "$ROOT/build-logs/tiled-fuzz"
}
step "tiled fuzz" run_tiled_fuzz

# 2. AddressSanitizer + UndefinedBehaviorSanitizer. The unit tests run with leak checking. Python
# itself is not instrumented, so for the Python runs the runtime is preloaded and leak checking
# (which would report the interpreter's own allocations) is off.
asan_env=(ASAN_OPTIONS=detect_leaks=0:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1)
step "asan build" build_tree build-asan -DVANDREL_SANITIZE=address,undefined "${werror[@]}"
run_asan_ctest() { (export "${asan_env[@]}" ASAN_OPTIONS=detect_leaks=1:abort_on_error=1; run_ctest build-asan); }
step "asan unit tests" run_asan_ctest
preload="$(g++ -print-file-name=libasan.so):$(g++ -print-file-name=libubsan.so)"
step "asan python tests" run_pytest_parallel build-asan tests/python "${asan_env[@]}" LD_PRELOAD="$preload"
# Sanitized calls run a few times slower and keep freed memory in quarantine for a while.
step "asan api fuzz" run_api_fuzz build-asan "${API_FUZZ_ASAN_SECONDS:-20}" 5 2048 "${asan_env[@]}" \
  LD_PRELOAD="$preload"

# 3. ThreadSanitizer for the tests that run the mixer while its callback runs.
step "tsan build" build_tree build-tsan -DVANDREL_SANITIZE=thread -DVANDREL_MODULE=OFF "${werror[@]}"
step "tsan tests" run_ctest build-tsan -L tsan --no-tests=ignore

# 4. Fuzzers, a few seconds each, when clang can build them. New inputs they find stay in the
# build folder; the committed seeds live in tests/fuzz/corpus/<name>/.
run_fuzzer() {
  local name; name="$(basename "$1")"
  local work="build-fuzz/corpus-$name" seeds="tests/fuzz/corpus/$name" log="build-logs/$name.log"
  local findings="build-fuzz/findings-$name/" flags
  mkdir -p "$work" "$findings"
  mapfile -t flags < <(fuzz_flags "$name")
  local dirs=("$work"); [ -d "$seeds" ] && dirs+=("$seeds")
  # A crash or slow input is saved in $findings; scripts/fuzz_long.sh runs the same harnesses for
  # as long as wanted, from a new seed each time, and keeps the new corpus entries. Here the seed
  # is fixed, so that runs on a clean tree walk the same inputs as far as their time allows, and a
  # finding there is one a change brought, not one that chance met.
  if "$1" -seed="${FUZZ_SEED:-1}" -max_total_time="${FUZZ_SECONDS:-20}" "${flags[@]}" \
      -artifact_prefix="$findings" "${dirs[@]}" \
      >"$log" 2>&1; then
    grep -E '^Done [0-9]+ runs' "$log" || tail -n 1 "$log"
  else
    tail -n 40 "$log"
    return 1
  fi
}
if command -v clang++ >/dev/null 2>&1; then
  step "fuzz build" build_tree build-fuzz -DVANDREL_FUZZ=ON -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
    "${werror[@]}"
  for fuzzer in build-fuzz/*_fuzz; do
    # Only the harness programs: their corpus-* and findings-* folders end in _fuzz too.
    [ -f "$fuzzer" ] && [ -x "$fuzzer" ] && step "fuzz $(basename "$fuzzer")" run_fuzzer "$fuzzer"
  done
fi

echo
if [ ${#failed[@]} -ne 0 ]; then
  echo "FAILED steps: ${failed[*]}"
  exit 1
fi
echo "All test steps passed."
