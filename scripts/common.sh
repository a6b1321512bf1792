# Shared by the demo, test and benchmark scripts: the interpreter, the build folders and a
# configure-and-build step. Source it; do not run it.
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
# Debian's interpreter sees the python3-* packages (pytest, mypy, jedi); override with PYTHON=...
PYTHON="${PYTHON:-/usr/bin/python3}"
JOBS="${JOBS:-$(nproc)}"
# Let ccache share objects between checkouts in different folders.
export CCACHE_BASEDIR="${CCACHE_BASEDIR:-$ROOT}" CCACHE_NOHASHDIR="${CCACHE_NOHASHDIR:-1}"

# build_tree DIR [cmake args...]: configure (once) and build DIR. The main tree, build/, is shared
# by the demo, the tests and the benchmarks, so all three build it as Release. The demo leaves out
# the unit tests and benchmarks, whose libraries only the test command installs; the others ask
# for them by name, since a tree the demo configured remembers that they were left out.
MAIN_TREE=(-DCMAKE_BUILD_TYPE=Release -DVANDREL_TESTS=ON -DVANDREL_BENCH=ON)
build_tree() {
  local dir="$1"; shift
  local launcher=()
  command -v ccache >/dev/null 2>&1 && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
  cmake -S "$ROOT" -B "$dir" -DPython_EXECUTABLE="$PYTHON" "${launcher[@]}" "$@" >"$dir.configure.log" 2>&1 ||
    { cat "$dir.configure.log"; return 1; }
  local rc=0
  cmake --build "$dir" -j "$JOBS" >"$dir.build.log" 2>&1 || rc=$?
  grep -E 'error|warning|Error' "$dir.build.log" | grep -v '^make' || true
  # On failure, build once more on one job so that the first error is the last thing shown.
  [ "$rc" -eq 0 ] || { cmake --build "$dir" -j1 2>&1 | tail -40; return 1; }
}
