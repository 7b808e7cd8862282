#!/usr/bin/env bash
# The photo grid's thumbnails: 300 generated 4000 × 3000 JPEGs decoded at 240
# pixels through the decode pool, against `vipsthumbnail -s 240` run over the same
# files by `xargs -P` with the same parallelism.
# Usage: bench/iphone/run.sh [BUILD_DIR] [THREADS]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
top=$(cd "$here/../.." && pwd)
build=${1:-$top/build/bench}
threads=${2:-4}
cmake -S "$top" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DQUELDA_TESTS=OFF -DQUELDA_BENCH=ON >/dev/null
cmake --build "$build" --target bench_iphone_thumbs >/dev/null
tool="$build/bench/iphone/bench_iphone_thumbs"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$tool" make "$work/photos" 300
mkdir -p "$work/vips"

best() { # best of three runs of a command, in milliseconds
  local best="" start end ms
  for _ in 1 2 3; do
    start=$(date +%s%N); "$@" >/dev/null; end=$(date +%s%N)
    ms=$(( (end - start) / 1000000 ))
    if [ -z "$best" ] || [ "$ms" -lt "$best" ]; then best=$ms; fi
  done
  echo "$best"
}
ours=""
for _ in 1 2 3; do
  ms=$("$tool" decode "$work/photos" "$threads")
  if [ -z "$ours" ] || [ "$ms" -lt "$ours" ]; then ours=$ms; fi
done
vips=$(best sh -c "ls '$work/photos'/*.JPG | xargs -P $threads -n 1 vipsthumbnail -s 240 -o '$work/vips/%s.jpg'")
echo "300 thumbnails, $threads threads: decode pool ${ours} ms, vipsthumbnail ${vips} ms, ratio $(awk "BEGIN{printf \"%.2f\", $ours / ($vips > 0 ? $vips : 1)}")"
