#!/bin/sh
# Builds one fuzz target and runs it, starting from the corpus kept in the
# repository:
#   tools/fuzz/run.sh <name> <seconds> [extra libFuzzer options]
#   e.g. tools/fuzz/run.sh mpegaudio 600, or tools/fuzz/run.sh store 0 -runs=10000000
# Then fold what it found back into the kept corpus, minimised:
#   tools/fuzz/run.sh merge <name>
# Names: mpegaudio, id3v2, id3v1, store, catalogue, ftpreply, flashcheck.
# A run reads tools/fuzz/corpus/<name> (the kept corpus), seeds/<name> and the
# readers' kept regression inputs, and writes new inputs to
# build-fuzz/corpus/<name>; crashing and hanging (over a second) inputs land
# in build-fuzz/artifacts/<name>/. MURMELO_FUZZ_BUILD picks another build folder.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
build=${MURMELO_FUZZ_BUILD:-$root/build-fuzz}

merge=0
if [ "$1" = merge ]; then
  merge=1
  shift
fi
name=$1
case $name in
  mpegaudio|id3v2|id3v1|store|catalogue|ftpreply|flashcheck) ;;
  *) echo "unknown fuzz target: $name" >&2; exit 2 ;;
esac
if [ ! -f "$build/build.ninja" ]; then
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_C_COMPILER=clang \
    -DMURMELO_FUZZ=ON -DMURMELO_TESTS=OFF >/dev/null
fi
cmake --build "$build" --target "fuzz_$name" -j2 >/dev/null
fuzzer=$build/fuzz/fuzz_$name
kept=$here/corpus/$name
work=$build/corpus/$name
mkdir -p "$kept" "$work" "$build/artifacts/$name"
# The MPEG reader looks at three blocks of 3458 bytes: inputs must reach past them.
# The text readers are line by line: short inputs cover them and run faster.
case $name in
  mpegaudio) maxlen=12000 ;;
  catalogue|store|flashcheck) maxlen=2048 ;;
  *) maxlen=4096 ;;
esac
inputs="$here/seeds/$name"
regressions=$root/tests/audio/readers/regressions/$name
if [ -d "$regressions" ]; then inputs="$inputs $regressions"; fi

if [ $merge = 1 ]; then
  # A fresh minimal set over everything known, then it replaces the kept one;
  # files are named by their content's SHA-1, as libFuzzer names them. Only
  # new edges count, not how often an edge ran: that keeps the kept corpus to
  # a few hundred small files.
  fresh=$build/merge/$name
  rm -rf "$fresh"
  mkdir -p "$fresh"
  # shellcheck disable=SC2086
  "$fuzzer" -merge=1 -use_counters=0 -max_len="$maxlen" -timeout=1 \
    -artifact_prefix="$build/artifacts/$name/" \
    "$fresh" "$kept" "$work" $inputs
  find "$kept" -type f -delete
  cp "$fresh"/* "$kept"/
  echo "kept corpus $kept: $(find "$kept" -type f | wc -l) files, $(du -sk "$kept" | cut -f1) KiB"
  exit 0
fi

seconds=$2
shift 2
# shellcheck disable=SC2086
exec "$fuzzer" -max_total_time="$seconds" -max_len="$maxlen" -timeout=1 \
  -print_final_stats=1 -artifact_prefix="$build/artifacts/$name/" "$@" "$work" "$kept" $inputs
