#!/usr/bin/env bash
# Installs the Debian packages Vandrel needs. Does nothing when every package is already present,
# so the demo and test commands can call it every time.
#
#   bash scripts/install_deps.sh          what building and running games needs (the demo command)
#   bash scripts/install_deps.sh test     that and what the tests need (the test command)
#
# Packages are installed without their recommendations, so each one a command runs is listed
# here by name, even where a fuller Debian install would bring it along.
set -euo pipefail

# Building, running and installing games: the demo command and `pip install .`.
demo_packages=(
  build-essential cmake pkg-config ccache
  libsdl2-dev libsdl2-image-dev libsdl2-ttf-dev libsdl2-mixer-dev
  # GIF sprites are decoded by giflib.
  libgif-dev
  python3-dev python3-setuptools python3-venv python3-pip python3-wheel
  fonts-dejavu-core
  # The demo's virtual display on a machine without one: Xvfb does not start without the core X
  # fonts, and xvfb-run, for running any game under Xvfb, needs xauth.
  xvfb xfonts-base xauth
)

# Only the tests and the benchmarks: GoogleTest, Google Benchmark, clang and its sanitizer and
# fuzzer runtimes, the stub check, the editor check, the real-window tests' xdotool and xwininfo.
test_packages=(
  git
  python3-pytest python3-pytest-xdist
  python3-mypy python3-jedi
  # The benchmarks' reference library.
  python3-pygame
  googletest libgtest-dev libbenchmark-dev
  clang libclang-rt-14-dev clang-format
  xdotool x11-utils
  # Tiled's own map renderer for the map tests.
  tiled
  # The fresh-root check of .ci/run builds a pristine Debian root.
  debootstrap
  # The browser build (scripts/build_web.sh: Debian's emscripten compiles the libraries' source
  # packages, which dpkg-source unpacks from .tar.xz) and its tests in headless Chromium and
  # Firefox (without firefox-esr the Firefox comparisons are skipped).
  emscripten dpkg-dev xz-utils chromium firefox-esr
)

case "${1:-demo}" in
  demo) packages=("${demo_packages[@]}") ;;
  test) packages=("${demo_packages[@]}" "${test_packages[@]}") ;;
  *) echo "usage: bash scripts/install_deps.sh [demo|test]" >&2; exit 2 ;;
esac

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q '^install ok installed$'; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then
  if ! command -v sudo >/dev/null 2>&1; then
    echo "These Debian packages are missing, and installing them needs root (sudo is not installed)." >&2
    echo "Run this once as root (for example after 'su -'), then run this command again:" >&2
    echo >&2
    echo "  apt-get update && apt-get install -y --no-install-recommends ${missing[*]}" >&2
    exit 1
  fi
  sudo_cmd=(sudo)
fi
echo "Installing missing packages: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
"${sudo_cmd[@]}" apt-get update -qq || true
"${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
