#!/usr/bin/env bash
# A camera folder's listing of 20,000 entries, parsed and sorted as the file tab
# does (folders first, digit runs by value, case ignored), against GNU sort ordering
# the same names with `sort -f -V`. Then the largest folder the bounds let through
# (999,999 entries and the "total" line: 1,000,000 rows) listed through a tool that
# prints the saved answer, with the file tab shown off screen: the time until it is
# shown, the main thread's longest step and the whole process's peak memory.
# Usage: bench/android/listing.sh [BUILD_DIR] [ENTRIES]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
top=$(cd "$here/../.." && pwd)
build=${1:-$top/build/bench}
entries=${2:-20000}
source "$here/../common.sh"
bench_build "$build" bench_listing bench_listing_page
tool="$build/bench/android/bench_listing"
page="$build/bench/android/bench_listing_page"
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

"$tool" answer 999999 "$work/big"
printf '#!/bin/sh\nexec cat %s\n' "'$work/big'" >"$work/adb"
chmod +x "$work/adb"
read -r rows ms gap busy peak < <("$page" "$work/adb")
echo "1,000,000 rows ($rows entries shown): shown after ${ms} ms, longest main-thread step ${gap} ms" \
  "(its own CPU ${busy} ms), peak ${peak} MiB"
