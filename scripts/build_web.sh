#!/usr/bin/env bash
# Builds the browser runtime offline: CPython 3.11 and the libraries the engine uses (zlib,
# FreeType, HarfBuzz, libpng, libjpeg-turbo, giflib, SDL2 and its image, font and sound libraries,
# none of SDL's video or audio back-ends) from Debian's source packages with Debian's emscripten,
# then the engine with both modules linked into CPython. Prints the runtime folder, and points
# $VANDREL_WEB_CACHE/runtime at it: `python -m vandrel web` takes that one when given no --runtime.
#
# The libraries and the runtimes are cached under $VANDREL_WEB_CACHE (default ~/.cache/vandrel-web),
# outside the clone: the libraries by a key of the pinned sources, the functions below that build
# them and the compiler; a runtime by that key and the contents of the engine's sources. A second
# run with the same inputs only prints the folder. The engine's build tree is the clone's own
# (build-web/), so a changed engine source recompiles only what it touches.
# Needs network only for the first `apt-get source`. JOBS sets the parallel jobs of each step.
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
  harfbuzz=6.0.0+dfsg-3
  libpng1.6=1.6.39-2+deb12u5
  libjpeg-turbo=1:2.1.5-2
  giflib=5.2.1-2.5+deb12u1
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
  (cd "$dl" && for p in "${wanted[@]}"; do
     apt-get "${opts[@]}" source --download-only -qq "$p" ||
       { log "Debian's archive no longer serves $p: pin the version it serves now in SOURCES"; exit 1; }
   done)
}

# One function a library, each run in its folder under src/ with the prefix in $P. They are part of
# the libraries' key, so changing one rebuilds them.
build_zlib() {
  CFLAGS=-O2 emconfigure ./configure --static --prefix="$P" && emmake make -j"$JOBS" libz.a && emmake make install
}
# FreeType flattens curves one way where SSE2 is there (x86-64 always) and another without; the
# two differ by a level of coverage here and there on large curved glyphs. With SSE2 on (as
# WebAssembly SIMD, which the engine needs anyway) it takes the desktop's way.
build_freetype() {
  CFLAGS="-msimd128 -msse2" emcmake cmake -S . -B b "${cmake_common[@]}" -DFT_DISABLE_HARFBUZZ=ON -DFT_DISABLE_BROTLI=ON \
    -DFT_DISABLE_PNG=ON -DFT_DISABLE_BZIP2=ON -DFT_REQUIRE_ZLIB=ON "${zlib_paths[@]}" &&
    make -C b -j"$JOBS" && make -C b install
}
# HarfBuzz as SDL2_ttf uses it on the desktop (shaping, kerning from GPOS), from its one-file build:
# Debian builds it with FreeType's functions, as here; there is no thread in the browser.
build_harfbuzz() {
  em++ -O2 -fno-exceptions -fno-rtti -DHAVE_FREETYPE=1 -DHB_NO_MT -DHAVE_FT_GET_VAR_BLEND_COORDINATES=1 \
    -DHAVE_FT_SET_VAR_BLEND_COORDINATES=1 -DHAVE_FT_DONE_MM_VAR=1 -DHAVE_FT_GET_TRANSFORM=1 \
    "-I$P/include/freetype2" -c src/harfbuzz.cc -o harfbuzz.o &&
    emar rcs "$P/lib/libharfbuzz.a" harfbuzz.o && mkdir -p "$P/include/harfbuzz" &&
    cp src/hb.h src/hb-*.h "$P/include/harfbuzz/"
}
# libpng and libjpeg-turbo are the desktop SDL2_image's decoders; stb_image rounds JPEG's colours
# differently, so a photo would not be the same picture in the browser. libjpeg-turbo without its
# SIMD code decodes the same as with it (its own tests hold both to the same results).
build_png() {
  emcmake cmake -S . -B b "${cmake_common[@]}" -DPNG_SHARED=OFF -DPNG_STATIC=ON -DPNG_EXECUTABLES=OFF \
    -DPNG_TESTS=OFF -DPNG_HARDWARE_OPTIMIZATIONS=OFF "${zlib_paths[@]}" && make -C b -j"$JOBS" && make -C b install
}
# Its type sizes are given: CMake learns them by running a program under node, which fails here (the
# compiler's loader fetches the .wasm by a path that node's fetch refuses), and a failed run's exit
# status would be taken for the size.
build_jpeg() {
  emcmake cmake -S . -B b "${cmake_common[@]}" -DENABLE_SHARED=OFF -DENABLE_STATIC=ON -DWITH_SIMD=OFF \
    -DWITH_TURBOJPEG=OFF -DWITH_JAVA=OFF -DHAVE_SIZE_T=TRUE -DSIZE_T=4 -DHAVE_UNSIGNED_LONG=TRUE \
    -DUNSIGNED_LONG=4 && make -C b -j"$JOBS" jpeg-static &&
    cp b/libjpeg.a "$P/lib/" && cp jpeglib.h jerror.h jmorecfg.h b/jconfig.h "$P/include/"
}
# giflib has no build of its own that emscripten takes; the library is these files.
build_giflib() {
  local c
  for c in dgif_lib.c egif_lib.c gifalloc.c gif_err.c gif_font.c gif_hash.c openbsd-reallocarray.c quantize.c; do
    emcc -O2 -c "$c" -o "${c%.c}.o" || return 1
  done
  emar rcs "$P/lib/libgif.a" ./*.o && cp gif_lib.h "$P/include/"
}
build_sdl2() {  # no video, audio or input back-ends: the page does those
  emcmake cmake -S . -B b "${cmake_common[@]}" -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF -DSDL_VIDEO=OFF \
    -DSDL_AUDIO=OFF -DSDL_JOYSTICK=OFF -DSDL_HAPTIC=OFF -DSDL_SENSOR=OFF -DSDL_HIDAPI=OFF -DSDL_THREADS=OFF \
    -DSDL_POWER=OFF -DSDL_LOCALE=OFF -DSDL_MISC=OFF && make -C b -j"$JOBS" && make -C b install
}
build_sdl2_image() {
  emcmake cmake -S . -B b "${cmake_common[@]}" -DSDL2IMAGE_SAMPLES=OFF -DSDL2IMAGE_DEPS_SHARED=OFF \
    -DSDL2IMAGE_VENDORED=OFF -DSDL2IMAGE_BACKEND_STB=OFF -DSDL2IMAGE_JPG_SAVE=OFF -DSDL2IMAGE_PNG_SAVE=ON \
    -DSDL2IMAGE_SVG=OFF -DSDL2IMAGE_TIF=OFF -DSDL2IMAGE_WEBP=OFF -DSDL2IMAGE_AVIF=OFF -DSDL2IMAGE_JXL=OFF \
    "${zlib_paths[@]}" "-DPNG_LIBRARY=$P/lib/libpng16.a" "-DPNG_PNG_INCLUDE_DIR=$P/include" \
    "-DJPEG_LIBRARY=$P/lib/libjpeg.a" "-DJPEG_INCLUDE_DIR=$P/include" && make -C b -j"$JOBS" && make -C b install
}
build_sdl2_ttf() {
  emcmake cmake -S . -B b "${cmake_common[@]}" -DSDL2TTF_SAMPLES=OFF -DSDL2TTF_VENDORED=OFF -DSDL2TTF_HARFBUZZ=ON \
    "-DFREETYPE_LIBRARY=$P/lib/libfreetype.a" "-DFREETYPE_INCLUDE_DIRS=$P/include/freetype2" \
    "-Dharfbuzz_LIBRARY=$P/lib/libharfbuzz.a" "-Dharfbuzz_INCLUDE_PATH=$P/include/harfbuzz" &&
    make -C b -j"$JOBS" && make -C b install
}
build_sdl2_mixer() {
  emcmake cmake -S . -B b "${cmake_common[@]}" -DSDL2MIXER_SAMPLES=OFF -DSDL2MIXER_DEPS_SHARED=OFF \
    -DSDL2MIXER_VENDORED=OFF -DSDL2MIXER_OPUS=OFF -DSDL2MIXER_MOD=OFF -DSDL2MIXER_MIDI=OFF \
    -DSDL2MIXER_FLAC_LIBFLAC=OFF -DSDL2MIXER_MP3_MPG123=OFF -DSDL2MIXER_VORBIS=STB && make -C b -j"$JOBS" &&
    make -C b install
}
# CPython: zlib is ours, the modules needing other libraries are left out. Only what the runtime
# links is made: libpython, the two libraries of its built-in modules and the packed standard
# library, not CPython's own python.js.
configure_python() {
  mkdir -p "$PYB" && cd "$PYB" &&
    CONFIG_SITE=../../Tools/wasm/config.site-wasm32-emscripten ZLIB_CFLAGS="-I$P/include" \
    ZLIB_LIBS="-L$P/lib -lz" BZIP2_CFLAGS=-I/nonexistent BZIP2_LIBS=-lnonexistent \
    LIBSQLITE3_CFLAGS=-I/nonexistent LIBSQLITE3_LIBS=-lnonexistent \
    emconfigure ../../configure -C --host=wasm32-unknown-emscripten --build=x86_64-pc-linux-gnu \
      --with-emscripten-target=browser --with-build-python=/usr/bin/python3.11 --disable-test-modules &&
    printf '*disabled*\n_bz2\n_sqlite3\n_ctypes\n_tkinter\n_curses\n_curses_panel\n_dbm\n_gdbm\nreadline\n_uuid\n_lzma\n' \
      >Modules/Setup.local
}
make_python() {
  cd "$PYB" && emmake make -j"$JOBS" libpython3.11.a Modules/_decimal/libmpdec/libmpdec.a \
    Modules/expat/libexpat.a usr/local/lib/python3.11/os.py
}
LIBRARY_STEPS=(fetch_sources build_zlib build_freetype build_harfbuzz build_png build_jpeg build_giflib build_sdl2 build_sdl2_image
               build_sdl2_ttf build_sdl2_mixer configure_python make_python build_libraries)

# step NAME FUNCTION: runs FUNCTION in src/NAME, its output in NAME.log, its wall time in times.
step() {
  local name="$1" start=$SECONDS
  if (cd "$work/src/$name" && "$2") >"$work/$name.log" 2>&1; then
    printf '%-18s %5d s\n' "$2" $((SECONDS - start)) >>"$work/times"
  else
    log "$name failed; see $work/$name.log"
    return 1
  fi
}
# wait_all PID...: waits for every one, fails when any failed.
wait_all() {
  local rc=0 pid
  for pid in "$@"; do wait "$pid" || rc=1; done
  return $rc
}

build_libraries() {
  work="$DEPS.tmp" P="$DEPS.tmp/prefix"
  rm -rf "$work"
  mkdir -p "$work/src" "$P/lib" "$P/include"
  if [ -d "$CACHE/downloads" ] && [ -f "$CACHE/downloads/.complete-$deps_key" ]; then
    log "source packages already downloaded"
  else
    local start=$SECONDS
    fetch_sources "$CACHE/downloads"
    touch "$CACHE/downloads/.complete-$deps_key"
    printf '%-18s %5d s\n' fetch_sources $((SECONDS - start)) >>"$work/times"
  fi
  local dl="$CACHE/downloads" p
  # The libraries with Debian's patches applied, so that the code is what the desktop build runs;
  # CPython as released, since Debian's patches fit its own layout of a Linux system.
  for p in "${SOURCES[@]}"; do
    local name="${p%%=*}" version="${p#*=}"
    version="${version#*:}"
    if [ "$name" = python3.11 ]; then
      dpkg-source -q --skip-patches -x "$dl/${name}_$version.dsc" "$work/src/$name" >/dev/null
    else
      dpkg-source -q -x "$dl/${name}_$version.dsc" "$work/src/$name" >/dev/null
    fi
  done
  # One check of the compiler, then none for each of the thousands of calls the configure steps make.
  emcc --check >/dev/null 2>&1 || { log "emcc --check failed"; return 1; }
  export EMCC_SKIP_SANITY_CHECK=1
  cmake_common=(-DCMAKE_BUILD_TYPE=Release "-DCMAKE_INSTALL_PREFIX=$P" "-DCMAKE_PREFIX_PATH=$P"
                "-DSDL2_DIR=$P/lib/cmake/SDL2" -DBUILD_SHARED_LIBS=OFF)
  zlib_paths=("-DZLIB_LIBRARY=$P/lib/libz.a" "-DZLIB_INCLUDE_DIR=$P/include")
  PYB="$work/src/python3.11/builddir/emscripten-browser"
  log "zlib"
  step zlib build_zlib || return 1
  # Configure steps are serial and slow (each check runs the compiler), so the independent
  # libraries build side by side, CPython's long configure among them.
  log "CPython, SDL2, FreeType + HarfBuzz, libpng, libjpeg-turbo, giflib"
  { step python3.11 configure_python && step python3.11 make_python; } &
  local python=$!
  step libsdl2 build_sdl2 & local sdl=$!
  { step freetype build_freetype && step harfbuzz build_harfbuzz; } & local ft=$!
  step libpng1.6 build_png & local png=$!
  step libjpeg-turbo build_jpeg & local jpeg=$!
  step giflib build_giflib & local gif=$!
  wait_all "$sdl" "$ft" "$png" "$jpeg" "$gif" || { wait "$python"; return 1; }
  log "SDL2_image, SDL2_ttf, SDL2_mixer"
  step libsdl2-image build_sdl2_image & local image=$!
  step libsdl2-ttf build_sdl2_ttf & local ttf=$!
  step libsdl2-mixer build_sdl2_mixer & local mixer=$!
  wait_all "$image" "$ttf" "$mixer" "$python" || return 1
  for p in SDL2 SDL2_image SDL2_ttf SDL2_mixer freetype harfbuzz png16 jpeg gif z; do
    [ -f "$P/lib/lib$p.a" ] || { log "lib$p.a was not built; see $work/*.log"; return 1; }
  done
  [ -f "$PYB/libpython3.11.a" ] || { log "CPython was not built; see $work/python3.11.log"; return 1; }
  mv "$work" "$DEPS"
}

# ---- the engine: built when its sources changed ------------------------------------------------
build_engine() {
  # The build tree is in the clone, one for these libraries: make recompiles only what changed
  # since this clone's last build, a deleted clone takes its tree along, and ccache (whose paths
  # are relative to the clone) serves one clone's objects to another. Trees for other libraries
  # are removed.
  local tree="$ROOT/build-web/engine-$deps_key" old start pyb="$DEPS/src/python3.11/builddir/emscripten-browser"
  for old in "$ROOT"/build-web/engine-*; do [ "$old" = "$tree" ] || rm -rf "$old"; done
  mkdir -p "$tree"
  # The link packs the vandrel package's Python files, which make does not know it reads: the
  # runtime is linked again whenever its key changed, so a change to them alone is not lost.
  rm -f "$tree"/web/vandrel.js "$tree"/web/vandrel.wasm "$tree"/web/vandrel.data
  # ccache would know the compiler by em++'s own date; the versions of emscripten and of the
  # clang it drives say more.
  local launcher=()
  if command -v ccache >/dev/null 2>&1; then
    launcher=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
    export CCACHE_COMPILERCHECK="string:$(emcc --version | head -1) $("$(em-config LLVM_ROOT)/clang" --version | head -1)"
  fi
  emcmake cmake -S "$ROOT" -B "$tree" -DCMAKE_BUILD_TYPE=Release -DVANDREL_PLATFORM=web "${launcher[@]}" \
    "-DVANDREL_WEB_PREFIX=$DEPS/prefix" "-DVANDREL_WEB_PYTHON=$DEPS/src/python3.11" \
    "-DVANDREL_WEB_PYTHON_BUILD=$pyb" >"$tree.configure.log" 2>&1 ||
    { cat "$tree.configure.log"; return 1; }
  start=$SECONDS
  cmake --build "$tree" -j "$JOBS" >"$tree.build.log" 2>&1 ||
    { grep -E 'error' "$tree.build.log" | head -20; return 1; }
  log "engine built in $((SECONDS - start)) s"
  rm -rf "$RUNTIME.tmp"
  mkdir -p "$RUNTIME.tmp"
  cp "$tree"/web/vandrel.js "$tree"/web/vandrel.wasm "$tree"/web/vandrel.data "$ROOT"/web/runtime/* "$RUNTIME.tmp/"
  rm -rf "$RUNTIME"
  mv "$RUNTIME.tmp" "$RUNTIME"
}

# The whole run is one function, read before it starts: editing this file while it builds does
# not change what the running build does next.
main() {
  # The key of the libraries: the pinned sources, the steps that build them and the compiler.
  deps_key=$( { printf '%s\n' "${SOURCES[@]}"; declare -f "${LIBRARY_STEPS[@]}" step wait_all; emcc --version | head -1; } |
              key_of)
  DEPS="$CACHE/deps-$deps_key"
  # The key of the runtime: the libraries' key, the step that builds it and every file it reads.
  engine_key=$( { echo "$deps_key"; declare -f build_engine; cd "$ROOT" &&
                  find CMakeLists.txt src bindings vandrel web third_party/pybind11 -type f ! -name '*.pyc' -print0 |
                  sort -z | xargs -0 sha256sum; } | key_of)
  RUNTIME="$CACHE/runtime-$engine_key"
  if [ "${1:-}" = --keys ]; then  # what a build would be cached under, without building
    echo "libraries $deps_key"
    echo "runtime $engine_key"
    exit 0
  fi
  if [ ! -d "$DEPS" ]; then
    log "building the libraries into $DEPS (the long part of a first build)"
    start=$SECONDS
    (build_libraries)
    log "libraries built in $((SECONDS - start)) s; the steps' times are in $DEPS/times"
  fi
  if [ ! -f "$RUNTIME/vandrel.wasm" ]; then
    log "building the engine into $RUNTIME"
    build_engine
  fi

  # The runtime `python -m vandrel web` takes when given none: the one built last.
  [ -L "$CACHE/runtime" ] || rm -rf "$CACHE/runtime"
  ln -sfn "$(basename "$RUNTIME")" "$CACHE/runtime.tmp" && mv -T "$CACHE/runtime.tmp" "$CACHE/runtime"
  echo "$RUNTIME"
}
main "$@"
