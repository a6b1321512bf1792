#!/usr/bin/env bash
# Builds and runs every benchmark (bench/). The programs that print ratios ("ratio | ..." lines,
# each the median of interleaved subject/reference pairs) run BENCH_RUNS times (at least 3): the
# first run also prints the table of absolute figures, the others only the ratios. The summary at
# the end gives each ratio as the median over the runs with the spread of the run medians, so that
# one lucky or unlucky run cannot decide. Figures, not pass/fail checks.
set -uo pipefail
source "$(dirname "$0")/common.sh"
cd "$ROOT"
bash scripts/install_deps.sh test || exit 1
build_tree build "${MAIN_TREE[@]}" || exit 1
export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy
RUNS="${BENCH_RUNS:-3}"
[ "$RUNS" -ge 3 ] 2>/dev/null || RUNS=3
ratios="$(mktemp)"
trap 'rm -f "$ratios"' EXIT
# BENCH_ONLY=sprite (a glob) runs only the matching programs; BENCH_ONLY=bunnymark only the
# bunnymark. VANDREL_SIMD=scalar|sse2|avx2|avx512 caps the drawing kernels' instruction set, so
# that each path can be timed on one machine; every program prints the path it took.
for b in build/${BENCH_ONLY:-*}_bench; do
  [ -x "$b" ] || continue
  name="$(basename "$b")"
  echo "=== $name"
  "$b" --benchmark_min_time="${BENCH_MIN_TIME:-0.3}" | tee >(grep '^ratio |' | sed "s/^/$name run 1 | /" >>"$ratios")
  # Only the programs that print ratios are worth running again.
  grep -q "^$name run 1 |" "$ratios" || continue
  for run in $(seq 2 "$RUNS"); do
    echo "--- $name, run $run of $RUNS (ratios only)"
    "$b" --ratios_only | tee >(grep '^ratio |' | sed "s/^/$name run $run | /" >>"$ratios")
  done
done
if [ -z "${BENCH_ONLY:-}" ]; then
  echo "=== python call overhead"
  PYTHONPATH="$ROOT/build" "$PYTHON" bench/python_calls.py
  echo "=== vandrel per-call cost against the core and pygame"
  PYTHONPATH="$ROOT/build" "$PYTHON" bench/vandrel_calls.py
fi
if [ -z "${BENCH_ONLY:-}" ] || [ "${BENCH_ONLY}" = bunnymark ]; then
  # The number users compare between libraries; its workers run on one processor (BENCH_CPU).
  echo "=== bunnymark: moving sprites at 60 frames per second, against pygame"
  PYTHONPATH="$ROOT/build" "$PYTHON" bench/bunnymark.py --python "$PYTHON" --cpu "${BENCH_CPU:-0}"
  echo "=== where a bunny's time goes: the loop, the call and the drawing, against pygame"
  PYTHONPATH="$ROOT/build" "$PYTHON" bench/bunny_split.py --cpu "${BENCH_CPU:-0}"
fi

echo
echo "=== ratios over $RUNS runs: median of the run medians [lowest .. highest run median];"
echo "    in-run spread: the median run's quartiles"
"$PYTHON" - "$ratios" <<'PY'
import statistics, sys
rows = {}
for line in open(sys.argv[1]):
    parts = [p.strip() for p in line.split("|")]
    # program run N | ratio | label | median | q1 .. q3 | min .. max | note
    if len(parts) < 7:
        continue
    key = (parts[0].split(" run ")[0], parts[2])
    q1, q3 = (float(x) for x in parts[4].split(".."))
    rows.setdefault(key, {"runs": [], "note": parts[6]})["runs"].append((float(parts[3]), q1, q3))
for (program, label), r in rows.items():
    runs = sorted(r["runs"])
    mid = runs[(len(runs) - 1) // 2]
    med = statistics.median(m for m, _, _ in runs)
    note = r["note"]
    if note.startswith("target >= "):  # judged again on the median over the runs
        target = float(note[len("target >= "):].split(":")[0])
        note = "target >= %.2f: %s" % (target, "met" if med >= target else "NOT met")
    print("  %-12s %-52s %6.3f [%6.3f .. %6.3f]  in-run %6.3f .. %6.3f  %s"
          % (program, label, med, runs[0][0], runs[-1][0], mid[1], mid[2], note))
PY
