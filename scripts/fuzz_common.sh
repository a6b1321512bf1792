# Shared by scripts/test.sh and scripts/fuzz_long.sh: the flags every run of a libFuzzer harness
# takes. Source it after common.sh; do not run it.

# Seconds one input may take before libFuzzer stops with a "timeout" finding. A slow input is a
# fault like a crash: no single call should take more than about a second, and an input makes a
# few dozen calls at most.
FUZZ_TIMEOUT="${FUZZ_TIMEOUT:-10}"

# fuzz_flags NAME: prints the flags for harness NAME, one per line: the time-out, the memory
# ceiling, and the harness's own flags from tests/fuzz/NAME.flags (one per line, # comments).
fuzz_flags() {
  local name="$1" file="$ROOT/tests/fuzz/$1.flags"
  echo "-timeout=$FUZZ_TIMEOUT"
  echo "-rss_limit_mb=2048"
  if [ -f "$file" ]; then grep -vE '^[[:space:]]*(#|$)' "$file"; fi
  return 0
}
