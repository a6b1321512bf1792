#!/usr/bin/env bash
# Builds the browser runtime offline: CPython 3.11 and the libraries the engine uses (zlib,
# FreeType, SDL2 and its image, font and sound libraries, none of their video or audio back-ends)
# from Debian's source packages with Debian's emscripten, then the engine with both modules linked
# into CPython. Prints the runtime folder that `python -m vandrel web --runtime` takes.
#
# Everything is cached under $VANDREL_WEB_CACHE (default ~/.cache/vandrel-web), outside the
# clone: the libraries by a key of the pinned sources, this script and the compiler; the runtime
# by that key and the contents of the engine's sources. A second run with the same inputs only
# prints the folder. Needs network only for the first `apt-get source`.
set -euo pipefail
source "$(dirname "$0")/common.sh"

CACHE="${VANDREL_WEB_CACHE:-$HOME/.cache/vandrel-web}"
# The source packages, pinned to the versions Debian 12's archive serves.
SOURCES=(
  python3.11=3.11.2-6+deb12u8
  zlib=1:1.2.13.dfsg-1
  freetype=2.12.1+dfsg-5+deb12u4
  libsdl2=2.26.5+dfsg-1
  libsdl2-image=2.6.3+dfsg-1
  libsdl2-ttf=2.20.1+dfsg-2
  libsdl2-mixer=2.6.2+dfsg-2
)
# emscripten's JavaScript optimiser finds acorn through Debian's node modules.
export NODE_PATH=/usr/share/nodejs
log() { echo "build_web: $*" >&2; }

key_of() { sha256sum | cut -c1-16; }

# ---- libraries: fetched and built once per key -------------------------------------------------
fetch_sources() {
  local apt="$CACHE/apt" dl="$1"
  mkdir -p "$apt/lists/partial" "$apt/cache/archives/partial" "$dl"
  printf 'deb-src http://deb.debian.org/debian bookworm main\ndeb-src http://deb.debian.org/debian-security bookworm-security main\n' \
    >"$apt/sources.list"
  local opts=(-o "Dir::Etc::SourceList=$apt/sources.list" -o Dir::Etc::SourceParts=/nonexistent
              -o "Dir::State::Lists=$apt/lists" -o "Dir::Cache=$apt/cache" -o APT::Sandbox::User=root)
  flock /tmp/apt.lock apt-get "${opts[@]}" update -qq
  shift
  local wanted=("${@:-${SOURCES[@]}}")
  (cd "$dl" && for p in "${wanted[@]}"; do apt-get "${opts[@]}" source --download-only -qq "$p"; done)
}

build_libraries() {
  local work="$DEPS.tmp" P="$DEPS.tmp/prefix" jobs="$JOBS"
  rm -rf "$work"
  mkdir -p "$work/src"
  if [ -d "$CACHE/downloads" ] && [ -f "$CACHE/downloads/.complete-$deps_key" ]; then
    log "source packages already downloaded"
  else
    fetch_sources "$CACHE/downloads"
    touch "$CACHE/downloads/.complete-$deps_key"
  fi
  local dl="$CACHE/downloads"
  cd "$work/src"
  # The libraries with Debian's patches applied, so that the code is what the desktop build runs;
  # CPython as released, since Debian's patches fit its own layout of a Linux system.
  for dsc in "$dl"/zlib_*.dsc "$dl"/freetype_*.dsc "$dl"/libsdl2_*.dsc "$dl"/libsdl2-image_*.dsc \
             "$dl"/libsdl2-ttf_*.dsc "$dl"/libsdl2-mixer_*.dsc; do
    local name; name=$(basename "$dsc" .dsc); name=${name%%_*}
    dpkg-source -q -x "$dsc" "$name" >/dev/null
  done
  dpkg-source -q --skip-patches -x "$dl"/python3.11_*.dsc python3.11 >/dev/null
  local cmake_common=(-DCMAKE_BUILD_TYPE=Release "-DCMAKE_INSTALL_PREFIX=$P" "-DCMAKE_PREFIX_PATH=$P"
                      "-DSDL2_DIR=$P/lib/cmake/SDL2" -DBUILD_SHARED_LIBS=OFF)
  log "zlib"
  (cd zlib && CFLAGS=-O2 emconfigure ./configure --static --prefix="$P" && emmake make -j"$jobs" libz.a &&
   emmake make install) >"$work/zlib.log" 2>&1
  log "FreeType"
  (mkdir -p b-ft && cd b-ft && emcmake cmake ../freetype "${cmake_common[@]}" -DFT_DISABLE_HARFBUZZ=ON \
     -DFT_DISABLE_BROTLI=ON -DFT_DISABLE_PNG=ON -DFT_DISABLE_BZIP2=ON -DFT_REQUIRE_ZLIB=ON \
     "-DZLIB_LIBRARY=$P/lib/libz.a" "-DZLIB_INCLUDE_DIR=$P/include" && make -j"$jobs" && make install) \
    >"$work/freetype.log" 2>&1
  log "SDL2 (no video, audio or input back-ends: the page does those)"
  (mkdir -p b-sdl && cd b-sdl && emcmake cmake ../libsdl2 "${cmake_common[@]}" -DSDL_SHARED=OFF \
     -DSDL_STATIC=ON -DSDL_TEST=OFF -DSDL_VIDEO=OFF -DSDL_AUDIO=OFF -DSDL_JOYSTICK=OFF -DSDL_HAPTIC=OFF \
     -DSDL_SENSOR=OFF -DSDL_HIDAPI=OFF -DSDL_THREADS=OFF -DSDL_POWER=OFF -DSDL_LOCALE=OFF -DSDL_MISC=OFF &&
   make -j"$jobs" && make install) >"$work/sdl2.log" 2>&1
  log "SDL2_image, SDL2_ttf, SDL2_mixer"
  (mkdir -p b-img && cd b-img && emcmake cmake ../libsdl2-image "${cmake_common[@]}" -DSDL2IMAGE_SAMPLES=OFF \
     -DSDL2IMAGE_DEPS_SHARED=OFF -DSDL2IMAGE_VENDORED=OFF -DSDL2IMAGE_BACKEND_STB=ON -DSDL2IMAGE_JPG_SAVE=OFF \
     -DSDL2IMAGE_PNG_SAVE=ON -DSDL2IMAGE_SVG=OFF -DSDL2IMAGE_TIF=OFF -DSDL2IMAGE_WEBP=OFF -DSDL2IMAGE_AVIF=OFF \
     -DSDL2IMAGE_JXL=OFF && make -j"$jobs" && make install) >"$work/sdl2-image.log" 2>&1 &
  local image=$!
  (mkdir -p b-ttf && cd b-ttf && emcmake cmake ../libsdl2-ttf "${cmake_common[@]}" -DSDL2TTF_SAMPLES=OFF \
     -DSDL2TTF_VENDORED=OFF -DSDL2TTF_HARFBUZZ=OFF "-DFREETYPE_LIBRARY=$P/lib/libfreetype.a" \
     "-DFREETYPE_INCLUDE_DIRS=$P/include/freetype2" && make -j"$jobs" && make install) >"$work/sdl2-ttf.log" 2>&1 &
  local ttf=$!
  (mkdir -p b-mix && cd b-mix && emcmake cmake ../libsdl2-mixer "${cmake_common[@]}" -DSDL2MIXER_SAMPLES=OFF \
     -DSDL2MIXER_DEPS_SHARED=OFF -DSDL2MIXER_VENDORED=OFF -DSDL2MIXER_OPUS=OFF -DSDL2MIXER_MOD=OFF \
     -DSDL2MIXER_MIDI=OFF -DSDL2MIXER_FLAC_LIBFLAC=OFF -DSDL2MIXER_MP3_MPG123=OFF -DSDL2MIXER_VORBIS=STB &&
   make -j"$jobs" && make install) >"$work/sdl2-mixer.log" 2>&1 &
  local mixer=$!
  # CPython configures meanwhile (the longest step); zlib is ours, the other ports are left out.
  log "CPython 3.11 for wasm32-emscripten"
  local py="$work/src/python3.11" pyb="$work/src/python3.11/builddir/emscripten-browser"
  mkdir -p "$pyb"
  (cd "$pyb" && CONFIG_SITE=../../Tools/wasm/config.site-wasm32-emscripten ZLIB_CFLAGS="-I$P/include" \
     ZLIB_LIBS="-L$P/lib -lz" BZIP2_CFLAGS=-I/nonexistent BZIP2_LIBS=-lnonexistent \
     LIBSQLITE3_CFLAGS=-I/nonexistent LIBSQLITE3_LIBS=-lnonexistent \
     emconfigure ../../configure -C --host=wasm32-unknown-emscripten --build=x86_64-pc-linux-gnu \
       --with-emscripten-target=browser --with-build-python=/usr/bin/python3.11 --disable-test-modules &&
   printf '*disabled*\n_bz2\n_sqlite3\n_ctypes\n_tkinter\n_curses\n_curses_panel\n_dbm\n_gdbm\nreadline\n_uuid\n_lzma\n' \
     >Modules/Setup.local &&
   emmake make -j"$jobs") >"$work/python.log" 2>&1
  wait "$image" "$ttf" "$mixer"
  for lib in SDL2 SDL2_image SDL2_ttf SDL2_mixer freetype z; do
    [ -f "$P/lib/lib$lib.a" ] || { log "lib$lib.a was not built; see $work/*.log"; return 1; }
  done
  [ -f "$pyb/libpython3.11.a" ] || { log "CPython was not built; see $work/python.log"; return 1; }
  mv "$work" "$DEPS"
}

# The key of the libraries: the pinned sources, the steps that build them and the compiler.
deps_key=$( { printf '%s\n' "${SOURCES[@]}"; declare -f fetch_sources build_libraries; emcc --version | head -1; } |
            key_of)
DEPS="$CACHE/deps-$deps_key"
if [ ! -d "$DEPS" ]; then
  log "building the libraries into $DEPS (the long part of a first build)"
  start=$SECONDS
  (build_libraries)
  log "libraries built in $((SECONDS - start)) s"
fi

# ---- giflib (the engine's GIF decoder), cached by its own key ----------------------------------
GIFLIB=giflib=5.2.1-2.5+deb12u1
build_giflib() {
  local work="$1.tmp" opts
  rm -rf "$work"
  mkdir -p "$work/dl" "$work/prefix/lib" "$work/prefix/include"
  fetch_sources "$work/dl" "$GIFLIB"
  (cd "$work" && dpkg-source -q -x dl/giflib_*.dsc giflib >/dev/null && cd giflib &&
   for c in dgif_lib.c egif_lib.c gifalloc.c gif_err.c gif_font.c gif_hash.c openbsd-reallocarray.c quantize.c; do
     emcc -O2 -c "$c" -o "${c%.c}.o" || exit 1
   done && emar rcs "$work/prefix/lib/libgif.a" ./*.o && cp gif_lib.h "$work/prefix/include/") >"$work/build.log" 2>&1 ||
    { log "giflib was not built; see $work/build.log"; return 1; }
  mv "$work" "$1"
}
gif_key=$( { echo "$GIFLIB"; declare -f build_giflib; emcc --version | head -1; } | key_of)
GIF="$CACHE/giflib-$gif_key"
[ -d "$GIF" ] || { log "giflib"; build_giflib "$GIF"; }

# ---- the engine: built when its sources changed ------------------------------------------------
engine_key=$( { echo "$deps_key $gif_key"; cd "$ROOT" && find CMakeLists.txt src bindings vandrel web third_party/pybind11/include \
                 -type f ! -name '*.pyc' -print0 | sort -z | xargs -0 sha256sum; } | key_of)
RUNTIME="$CACHE/runtime-$engine_key"
if [ ! -f "$RUNTIME/vandrel.wasm" ]; then
  log "building the engine into $RUNTIME"
  tree="$CACHE/engine-build"
  pyb="$DEPS/src/python3.11/builddir/emscripten-browser"
  emcmake cmake -S "$ROOT" -B "$tree" -DCMAKE_BUILD_TYPE=Release -DVANDREL_PLATFORM=web \
    "-DVANDREL_WEB_PREFIX=$DEPS/prefix" "-DVANDREL_WEB_PYTHON=$DEPS/src/python3.11" \
    "-DVANDREL_WEB_PYTHON_BUILD=$pyb" "-DVANDREL_WEB_GIFLIB=$GIF/prefix" >"$CACHE/engine-configure.log" 2>&1 ||
    { cat "$CACHE/engine-configure.log"; exit 1; }
  cmake --build "$tree" -j "$JOBS" >"$CACHE/engine-build.log" 2>&1 ||
    { grep -E 'error' "$CACHE/engine-build.log" | head -20; exit 1; }
  rm -rf "$RUNTIME.tmp"
  mkdir -p "$RUNTIME.tmp"
  cp "$tree"/web/vandrel.js "$tree"/web/vandrel.wasm "$tree"/web/vandrel.data "$ROOT"/web/runtime/* "$RUNTIME.tmp/"
  rm -rf "$RUNTIME"
  mv "$RUNTIME.tmp" "$RUNTIME"
fi
echo "$RUNTIME"
