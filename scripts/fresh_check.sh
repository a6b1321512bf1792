#!/usr/bin/env bash
# Tries the README on a pristine Debian root, as a newcomer would: builds one with debootstrap
# (git and ca-certificates added, nothing else), puts a clean clone of this checkout's HEAD in it
# and runs, as root and without a display:
#   1. the demo command, which must leave its screenshot;
#   2. `python3 -m venv --system-site-packages` and `pip install --no-build-isolation .`;
#   3. the README's first game, headless, from another folder, with the venv's Python;
#   4. with --web, the browser build and its tests: the test packages installed, then
#      scripts/build_web.sh from nothing (the source packages fetched from Debian's archive, every
#      library and CPython compiled) and the browser tests in headless Chromium;
#   5. with --full, the test command too (which includes the browser tests).
# Each step is timed; the disk use after the demo alone is reported. The root is built once per
# run (--trials N copies it N times, for N runs in a row) and deleted at the end; the step logs stay
# in build-logs/fresh/. Needs root, debootstrap and the network to the machine's Debian mirror,
# which is read from its apt sources. Exits non-zero when a step fails.
#
# JOBS is passed into the root (so `taskset -c 0,1 env JOBS=2 bash scripts/fresh_check.sh --web`
# measures a two-core machine).
#
#   bash scripts/fresh_check.sh [--web] [--full] [--trials N]
set -uo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"

full=0 web=0 trials=1
while [ $# -gt 0 ]; do
  case "$1" in
    --full) full=1 ;;
    --web) web=1 ;;
    --trials) trials="$2"; shift ;;
    *) echo "usage: bash scripts/fresh_check.sh [--web] [--full] [--trials N]" >&2; exit 2 ;;
  esac
  shift
done

[ "$(id -u)" -eq 0 ] || { echo "fresh_check.sh builds a root file system and chroots into it: run it as root" >&2; exit 2; }
for tool in debootstrap unshare chroot git; do
  command -v "$tool" >/dev/null 2>&1 || { echo "fresh_check.sh needs $tool (apt-get install $tool)" >&2; exit 2; }
done

. /etc/os-release
codename="${VERSION_CODENAME:?/etc/os-release names no release}"

# The first archive in the machine's own apt sources that serves this release, in either format:
# one-line ("deb [options] URI suite components") or deb822 paragraphs ("URIs:", "Suites:").
mirror_of_this_machine() {
  local lists=() sources=() f
  for f in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do [ -f "$f" ] && lists+=("$f"); done
  for f in /etc/apt/sources.list.d/*.sources; do [ -f "$f" ] && sources+=("$f"); done
  {
    [ ${#lists[@]} -gt 0 ] && awk -v suite="$codename" '
      $1 == "deb" { i = 2; if ($i ~ /^\[/) { while ($i !~ /\]$/) i++; i++ } if ($(i + 1) == suite) print $i }' "${lists[@]}"
    [ ${#sources[@]} -gt 0 ] && awk -v suite="$codename" 'BEGIN { RS = "" }
      { types = uris = suites = ""; n = split($0, lines, "\n")
        for (l = 1; l <= n; l++) {
          if (lines[l] ~ /^#/) continue
          if (lines[l] ~ /^Types:/) types = lines[l]
          if (lines[l] ~ /^URIs:/) uris = lines[l]
          if (lines[l] ~ /^Suites:/) suites = " " lines[l] " "
        }
        if (types ~ /[ \t]deb([ \t]|$)/ && suites ~ ("[ \t]" suite "[ \t]")) { split(uris, u, /[ \t]+/); print u[2] } }' "${sources[@]}"
  } | head -n 1
}
mirror="$(mirror_of_this_machine)"
[ -n "$mirror" ] || { echo "no apt source for $codename found in /etc/apt" >&2; exit 2; }

work="$(mktemp -d /var/tmp/vandrel-fresh.XXXXXX)"
logs="$ROOT/build-logs/fresh"
rm -rf "$logs" && mkdir -p "$logs"
trap 'rm -rf "$work"' EXIT

# in_root ROOTFS COMMAND: runs COMMAND with bash inside ROOTFS, as root, in a bare environment
# without a display. The mounts live in a private mount namespace, so they vanish with it.
in_root() {
  local rootfs="$1" command="$2"
  unshare --mount --propagation private --fork /bin/bash -c '
    set -e
    mount -t proc proc "$1/proc"
    mount --rbind /dev "$1/dev"
    mount -t sysfs sysfs "$1/sys"
    exec chroot "$1" /usr/bin/env -i HOME=/root TERM=dumb LANG=C.UTF-8 CI="$3" JOBS="$4" \
      PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin /bin/bash -c "$2"' \
    in_root "$rootfs" "$command" "${CI:-}" "${JOBS:-}"
}

failed=()
summary=()
# timed NAME LOG COMMAND...: runs and times one step; its output goes to LOG, the tail on failure.
timed() {
  local name="$1" log="$2"; shift 2
  local start=$SECONDS rc=0
  echo "--- $name"
  "$@" >"$log" 2>&1 || rc=$?
  local took=$((SECONDS - start))
  if [ $rc -eq 0 ]; then
    summary+=("$(printf '%-34s %4d s' "$name" "$took")")
  else
    tail -n 40 "$log"
    summary+=("$(printf '%-34s %4d s  FAILED (exit %d, %s)' "$name" "$took" "$rc" "$log")")
    failed+=("$name")
  fi
  return $rc
}

base="$work/base"
timed "debootstrap $codename from $mirror" "$logs/debootstrap.log" \
  debootstrap --variant=minbase --include=git,ca-certificates "$codename" "$base" "$mirror" || exit 1
# The root's apt reads the same sources as this machine (the updates and security archives too).
rm -f "$base/etc/apt/sources.list"
cp /etc/apt/sources.list "$base/etc/apt/" 2>/dev/null || true
for f in /etc/apt/sources.list.d/*.list /etc/apt/sources.list.d/*.sources; do
  [ -f "$f" ] && cp "$f" "$base/etc/apt/sources.list.d/"
done
cp -L /etc/resolv.conf "$base/etc/resolv.conf"

# The README's first game, as a reader would copy it into a file of their own.
first_game="$(awk '/^## Your first game/ { inside = 1 } inside && /^```python/ { code = 1; next }
  code && /^```/ { exit } code { print }' "$ROOT/README.md")"
[ -n "$first_game" ] || { echo "README.md has no first game to try" >&2; exit 1; }

for trial in $(seq "$trials"); do
  rootfs="$work/root-$trial" tag=""
  [ "$trials" -gt 1 ] && tag=" (run $trial)"
  cp -a "$base" "$rootfs"
  git clone -q "$ROOT" "$rootfs/root/vandrel"
  mkdir -p "$rootfs/root/first"
  printf '%s\n' "$first_game" >"$rootfs/root/first/my_game.py"

  if timed "demo command$tag" "$logs/demo-$trial.log" in_root "$rootfs" 'cd ~/vandrel && bash scripts/demo.sh'; then
    shot="$rootfs/root/vandrel/screenshots/demo.png"
    if [ "$(head -c 8 "$shot" 2>/dev/null | od -An -tx1 | tr -d ' \n')" != "89504e470d0a1a0a" ]; then
      summary+=("demo screenshot$tag: MISSING ($shot is not a PNG)"); failed+=("demo screenshot$tag")
    fi
    summary+=("$(printf 'disk after the demo%s: tree %s MB (build/ %s MB), whole root %s MB' "$tag" \
      "$(du -sm "$rootfs/root/vandrel" | cut -f1)" "$(du -sm "$rootfs/root/vandrel/build" | cut -f1)" \
      "$(du -smx "$rootfs" | cut -f1)")")
  fi
  timed "venv and pip install$tag" "$logs/pip-$trial.log" in_root "$rootfs" \
    'cd ~/vandrel && python3 -m venv --system-site-packages ~/vandrel-env &&
     ~/vandrel-env/bin/pip install --no-build-isolation .'
  timed "first game from another folder$tag" "$logs/first-game-$trial.log" in_root "$rootfs" \
    'cd ~/first && SDL_VIDEODRIVER=dummy VANDREL_MAX_FRAMES=60 VANDREL_SCREENSHOT=shot.png ~/vandrel-env/bin/python my_game.py &&
     test -s shot.png'
  if [ "$web" -eq 1 ]; then
    timed "test packages$tag" "$logs/web-packages-$trial.log" in_root "$rootfs" \
      'cd ~/vandrel && bash scripts/install_deps.sh test'
    timed "browser build from nothing$tag" "$logs/web-build-$trial.log" in_root "$rootfs" \
      'cd ~/vandrel && bash scripts/build_web.sh >~/web-runtime.txt'
    grep -h . "$rootfs"/root/.cache/vandrel-web/deps-*/times >"$logs/web-build-$trial.times" 2>/dev/null || true
    timed "browser tests$tag" "$logs/web-tests-$trial.log" in_root "$rootfs" \
      'cd ~/vandrel && SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy PYTHONPATH=/root/vandrel/build VANDREL_WEB_RUNTIME="$(cat ~/web-runtime.txt)" \
       /usr/bin/python3 -m pytest -q -p no:cacheprovider tests/web'
    tail -n 1 "$logs/web-tests-$trial.log" >"$logs/web-tests-$trial.summary" 2>/dev/null || true
  fi
  if [ "$full" -eq 1 ]; then
    timed "test command$tag" "$logs/test-$trial.log" in_root "$rootfs" 'cd ~/vandrel && bash scripts/test.sh'
    grep -E '^[0-9]+ passed|passed.* in [0-9.]+s|^[0-9]+% tests passed|^Total Test time|^=== |FAILED|All test steps passed' \
      "$logs/test-$trial.log" >"$logs/test-$trial.summary" || true
  fi
  rm -rf "$rootfs"
done

echo
echo "Fresh $codename root, as a newcomer:"
printf '  %s\n' "${summary[@]}"
if [ ${#failed[@]} -ne 0 ]; then
  echo "FAILED: ${failed[*]} (logs in $logs)"
  exit 1
fi
echo "The README's commands work on a fresh machine."
