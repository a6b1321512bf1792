#!/usr/bin/env bash
# Builds Vandrel and runs the demo game. Without a display it plays the demo by itself under a
# virtual display for a few seconds and writes a screenshot instead.
set -euo pipefail
source "$(dirname "$0")/common.sh"
cd "$ROOT"
bash scripts/install_deps.sh
echo "Building (the first build takes a few minutes)..."
build_tree build -DCMAKE_BUILD_TYPE=Release
export PYTHONPATH="$ROOT/build${PYTHONPATH:+:$PYTHONPATH}"
if [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; then
  exec "$PYTHON" examples/demo_game.py
fi
mkdir -p screenshots
shot="$ROOT/screenshots/demo.bmp"
echo "No display found: running the demo for a few seconds under a virtual display (Xvfb)."
VANDREL_EXAMPLE_FRAMES="${DEMO_FRAMES:-240}" VANDREL_DEMO_AUTOPLAY=1 VANDREL_DEMO_SCREENSHOT="$shot" \
  SDL_AUDIODRIVER="${SDL_AUDIODRIVER:-dummy}" xvfb-run -a -s "-screen 0 1024x768x24" "$PYTHON" examples/demo_game.py
echo "Screenshot of the demo's last frame: $shot"
