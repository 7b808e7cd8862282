#!/usr/bin/env bash
# A camera folder's listing of 20,000 entries, parsed and sorted as the file tab
# does (folders first, digit runs by value, case ignored), against GNU sort ordering
# the same names with `sort -f -V`.
# Usage: bench/android/listing.sh [BUILD_DIR] [ENTRIES]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
top=$(cd "$here/../.." && pwd)
build=${1:-$top/build/bench}
entries=${2:-20000}
source "$here/../common.sh"
bench_build "$build" bench_listing
tool="$build/bench/android/bench_listing"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$tool" write "$entries" "$work/listing" "$work/names"

best() { # best of five runs of a command, in milliseconds
  local best="" start end ms
  for _ in 1 2 3 4 5; do
    start=$(date +%s%N); "$@" >/dev/null; end=$(date +%s%N)
    ms=$(( (end - start) / 1000000 ))
    if [ -z "$best" ] || [ "$ms" -lt "$best" ]; then best=$ms; fi
  done
  echo "$best"
}
best_of_tool() {
  local best="" ms
  for _ in 1 2 3 4 5; do
    ms=$("$tool" parse "$work/listing")
    if [ -z "$best" ] || [ "$ms" -lt "$best" ]; then best=$ms; fi
  done
  echo "$best"
}

sort_ms=$(best sort -f -V "$work/names")
ours_ms=$(best_of_tool)
echo "$entries entries: parse and sort ${ours_ms} ms, sort -f -V ${sort_ms} ms, ratio $(awk "BEGIN{printf \"%.2f\", $ours_ms / ($sort_ms > 0 ? $sort_ms : 1)}")"
