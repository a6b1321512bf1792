#!/usr/bin/env bash
# Builds and runs every benchmark (bench/) once and prints their ratios. Figures are ratios measured
# within one run, not pass/fail checks.
set -uo pipefail
source "$(dirname "$0")/common.sh"
cd "$ROOT"
bash scripts/install_deps.sh || exit 1
build_tree build -DCMAKE_BUILD_TYPE=Release || exit 1
export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy
for b in build/*_bench; do
  [ -x "$b" ] || continue
  echo "=== $(basename "$b")"
  "$b" --benchmark_min_time="${BENCH_MIN_TIME:-0.3}"
done
echo "=== python call overhead"
PYTHONPATH="$ROOT/build" "$PYTHON" bench/python_calls.py
