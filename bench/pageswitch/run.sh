#!/usr/bin/env bash
# The main thread's longest gap while the main window switches pages, in an empty
# home on this machine's disk, with preference changes written on the main thread
# at once (--sync-writes, as before) and on the pool (now), runs taken in turn:
#   (1) every page, twice;
#   (2) 20 rounds between two light pages (disk, clipboard), where building the
#       page costs little and the preference write is most of a switch;
# on all cores and pinned to two. Each line: "<pages> <mode> <longest gap ms>
# <median gap ms> <switches>".
# Usage: bench/pageswitch/run.sh [RUNS] [BUILD_DIR]
set -euo pipefail
runs=${1:-5}
here=$(cd "$(dirname "$0")" && pwd)
top=$(cd "$here/../.." && pwd)
build=${2:-$top/build/bench}
source "$here/../common.sh"
bench_build "$build" bench_page_switch
home=$(mktemp -d /tmp/quelda-pageswitch-home.XXXXXX)
trap 'rm -rf "$home"' EXIT
for cpus in "$BENCH_CPUS" "$BENCH_TWO_CPUS"; do
  bench_heading "CPUs $cpus"
  for pages in all light; do
    for ((i = 0; i < runs; ++i)); do
      for mode in --sync-writes ""; do
        rm -rf "${home:?}"/* "$home"/.[!.]* 2>/dev/null || true
        printf '%s %s ' "$pages" "${mode:-pool}"
        args=($mode)
        [[ $pages == light ]] && args+=(磁盘分析 剪贴板历史)
        HOME=$home XDG_CONFIG_HOME=$home/.config XDG_DATA_HOME=$home/.local/share \
          taskset -c "$cpus" "$build/bench/pageswitch/bench_page_switch" "${args[@]}" 2>/dev/null
      done
    done
  done
done
