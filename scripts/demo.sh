#!/usr/bin/env bash
# Installs what building and running games needs, builds Vandrel and runs the demo game. Without a
# display it plays the demo by itself for seven seconds under a virtual display and writes a
# screenshot of its last frame.
set -euo pipefail
source "$(dirname "$0")/common.sh"
cd "$ROOT"
bash scripts/install_deps.sh
echo "Building (the first build takes a few minutes)..."
# A tree the test command configured keeps its tests; a new one is built without them.
if [ -f build/CMakeCache.txt ]; then
  build_tree build -DCMAKE_BUILD_TYPE=Release
else
  build_tree build -DCMAKE_BUILD_TYPE=Release -DVANDREL_TESTS=OFF -DVANDREL_BENCH=OFF
fi
export PYTHONPATH="$ROOT/build${PYTHONPATH:+:$PYTHONPATH}"
if [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; then
  exec "$PYTHON" examples/09_star_catcher.py
fi
mkdir -p screenshots
shot="$ROOT/screenshots/demo.png"
echo "No display found: the demo plays by itself for seven seconds under a virtual display (Xvfb)."
# Xvfb picks a free display number itself and writes it to the file; a number chosen beforehand
# could be taken by another X server by the time Xvfb starts.
numfile="$(mktemp)"
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$numfile" >/dev/null 2>&1 &
xvfb=$!
trap 'kill "$xvfb" 2>/dev/null; rm -f "$numfile"' EXIT
display=""
for _ in $(seq 300); do
  display="$(head -n 1 "$numfile")"
  [ -n "$display" ] || ! kill -0 "$xvfb" 2>/dev/null && break
  sleep 0.1
done
[ -n "$display" ] || { echo "The virtual display (Xvfb) did not start." >&2; exit 1; }
# The game plays a demo round by itself after 180 frames on its title screen; frames are paced at
# 60 a second, also under the virtual display.
DISPLAY=":$display" VANDREL_MAX_FRAMES="${DEMO_FRAMES:-420}" VANDREL_SCREENSHOT="$shot" \
  SDL_AUDIODRIVER="${SDL_AUDIODRIVER:-dummy}" "$PYTHON" examples/09_star_catcher.py
echo "Screenshot of the demo's last frame: $shot"
