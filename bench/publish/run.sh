#!/usr/bin/env bash
# The longest time the main thread goes without returning to its event loop while
# a scan result is published to a review list: 100,000 and 1,000,000 items, as
# copies in groups of two and three (duplicates) and as a flat list (large files,
# screenshots), with only the list model and with the review page on screen
# (offscreen platform), on all CPUs and pinned to two. With the page shown it then
# times ticking an item, a group's button, scrolling, resizing, select none and
# select all. The goal is 50 ms at any size. There is no other tool to set beside
# it; each line gives the range over REPEATS runs (default 3).
# Usage: bench/publish/run.sh [BUILD_DIR]
set -euo pipefail
repeats=${REPEATS:-3}
here=$(cd "$(dirname "$0")" && pwd)
top=$(cd "$here/../.." && pwd)
build=${1:-$top/build/bench}
# shellcheck source=../common.sh
. "$here/../common.sh"
bench_build "$build" bench_publish
runtime=$(mktemp -d /tmp/quelda-publish-bench.XXXXXX)
trap 'rm -rf "$runtime"' EXIT
export QT_QPA_PLATFORM=offscreen XDG_RUNTIME_DIR="$runtime"
for cpus in all two; do
  if [ "$cpus" = all ]; then
    bench_heading "all CPUs (taskset -c $BENCH_CPUS)"
    pin=(taskset -c "$BENCH_CPUS")
  else
    bench_heading "two CPUs (taskset -c $BENCH_TWO_CPUS)"
    pin=(taskset -c "$BENCH_TWO_CPUS")
  fi
  for count in 100000 1000000; do
    for shape in copies flat; do
      "${pin[@]}" "$build/bench/publish/bench_publish" "$count" "$shape" "$repeats" 2>/dev/null
    done
  done
done
