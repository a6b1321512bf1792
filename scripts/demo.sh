#!/usr/bin/env bash
# Installs what building and running games needs, builds Vandrel and runs the demo game. Without a
# display it plays the demo by itself for seven seconds under a virtual display and writes a
# screenshot of its last frame.
set -euo pipefail
source "$(dirname "$0")/common.sh"
cd "$ROOT"
bash scripts/install_deps.sh
echo "Building (the first build takes a few minutes)..."
build_tree build -DCMAKE_BUILD_TYPE=Release
export PYTHONPATH="$ROOT/build${PYTHONPATH:+:$PYTHONPATH}"
if [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; then
  exec "$PYTHON" examples/09_star_catcher.py
fi
mkdir -p screenshots
shot="$ROOT/screenshots/demo.png"
echo "No display found: the demo plays by itself for seven seconds under a virtual display (Xvfb)."
# The game plays a demo round by itself after 180 frames on its title screen; frames are paced at
# 60 a second, also under the virtual display.
VANDREL_MAX_FRAMES="${DEMO_FRAMES:-420}" VANDREL_SCREENSHOT="$shot" \
  SDL_AUDIODRIVER="${SDL_AUDIODRIVER:-dummy}" xvfb-run -a -s "-screen 0 1024x768x24" "$PYTHON" examples/09_star_catcher.py
echo "Screenshot of the demo's last frame: $shot"
