#!/usr/bin/env bash
# CI's Windows stage: builds the Windows program against the library prefix kept on this
# machine and runs its checks under wine. Building the libraries from nothing takes longer
# than CI's budget beside the Linux build and tests, so without a complete prefix the
# stage says so and is skipped (tools/windows/build.sh --libs-only makes the prefix).
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
cache=${MURMELO_WIN_CACHE:-/var/cache/murmelo-windows}
if ! status=$("$root/tools/windows/libs.sh" "$cache" "$cache/prefix" --check 2>&1); then
  echo "== Windows stage SKIPPED: the Windows library prefix in $cache/prefix is not complete:"
  echo "$status"
  echo "   Run tools/windows/build.sh once on this machine to build it (about an hour)."
  exit 0
fi
"$root/tools/windows/build.sh"
"$root/tools/windows/test.sh"
