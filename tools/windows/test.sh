#!/usr/bin/env bash
# Checks the Windows build under wine, in a fresh prefix of its own: the GUI-free test
# programs (through ctest), then the program folder and the setup against real peers
# (wine_checks.py). Run tools/windows/build.sh first.
#
#   tools/windows/test.sh [--programs-only | --checks-only]
set -euo pipefail
only=
case ${1:-} in
  --programs-only | --checks-only) only=$1 ;;
  "") ;;
  *) echo "usage: test.sh [--programs-only | --checks-only]" >&2; exit 2 ;;
esac
root=$(cd "$(dirname "$0")/../.." && pwd)
cache=${MURMELO_WIN_CACHE:-/var/cache/murmelo-windows}
build=${MURMELO_WIN_BUILD:-$root/build-win}
prefix=$cache/prefix
winpath() { echo "Z:${1//\//\\}"; }

work=$(mktemp -d /tmp/murmelo-wine-tests.XXXXXX)
trap 'WINEPREFIX=$work/prefix wineserver -k 2>/dev/null || true; rm -rf "$work"' EXIT
export WINEPREFIX=$work/prefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=" HOME=$work
unset DISPLAY WAYLAND_DISPLAY
gcc_dir=$(dirname "$(x86_64-w64-mingw32-g++-posix -print-libgcc-file-name)")
# The test programs find the libraries where they were built, not beside themselves.
export WINEPATH="$(winpath "$prefix/bin");$(winpath "$gcc_dir");$(winpath /usr/x86_64-w64-mingw32/lib)"
export QT_PLUGIN_PATH=$(winpath "$prefix/plugins")

start=$SECONDS
# one server for the whole run, so that each test program does not start its own
mkdir -p "$WINEPREFIX"
wineserver -p
wineboot --init >/dev/null 2>&1
echo "== wine prefix ready in $((SECONDS - start)) s"
start=$SECONDS
rc=0
if [[ $only != --checks-only ]]; then
  ctest --test-dir "$build" --output-on-failure -j2 || rc=1
  echo "== test programs under wine: $((SECONDS - start)) s"
fi
wineserver -k || true
[[ $only == --programs-only ]] && exit $rc

setup=$(ls "$build"/Murmelo-Setup-*.exe | head -1)
start=$SECONDS
/usr/bin/python3 "$root/tools/windows/wine_checks.py" --folder "$build/Murmelo" --setup "$setup" || rc=1
echo "== program folder and setup under wine: $((SECONDS - start)) s"
exit $rc
