#!/usr/bin/env bash
# The main thread's longest gap while the main window switches pages, with
# preference changes written on the main thread at once (--sync-writes, as
# before) and on the pool (now), runs taken in turn:
#   (1) every page, twice;
#   (2) 20 rounds between two light pages (disk, clipboard), where building the
#       page costs little and the preference write is most of a switch;
# in an empty home and in a lived-in one (about 3,500 files, lived_in_home.py:
# documents, pictures, downloads with large files, a browser's cache, settings
# folders; made under the bench's own temporary folder), on all cores and pinned
# to two. Each line: "<home> <pages> <mode> <longest gap ms> <median gap ms>
# <switches>". After the runs of a home and a processor set, each page's worst
# switch over its runs of every page: "<page> <longest gap ms> <main thread's
# processor ms within one gap>".
# Usage: bench/pageswitch/run.sh [RUNS] [BUILD_DIR]
set -euo pipefail
runs=${1:-5}
here=$(cd "$(dirname "$0")" && pwd)
top=$(cd "$here/../.." && pwd)
build=${2:-$top/build/bench}
source "$here/../common.sh"
bench_build "$build" bench_page_switch
scratch=$(mktemp -d /tmp/quelda-pageswitch.XXXXXX)
trap 'rm -rf "$scratch"' EXIT
lived=$scratch/lived-in
mkdir "$lived"
python3 "$here/lived_in_home.py" "$lived" 2>/dev/null
home=$scratch/home
for kind in empty lived-in; do
  for cpus in "$BENCH_CPUS" "$BENCH_TWO_CPUS"; do
    bench_heading "$kind home, CPUs $cpus"
    : >"$scratch/gaps"
    for pages in all light; do
      for ((i = 0; i < runs; ++i)); do
        for mode in --sync-writes ""; do
          # Every run starts from the same home: the program's own settings and
          # caches of the run before are gone.
          rm -rf "$home"
          if [[ $kind == empty ]]; then mkdir "$home"; else cp -a "$lived" "$home"; fi
          printf '%s %s %s ' "$kind" "$pages" "${mode:-pool}"
          args=($mode)
          [[ $pages == light ]] && args+=(磁盘分析 剪贴板历史)
          # The gaps of each page are kept from the runs of every page, on the pool.
          gaps=/dev/null
          [[ $pages == all && -z $mode ]] && gaps=$scratch/gaps
          PAGE_GAPS=1 HOME=$home XDG_CONFIG_HOME=$home/.config XDG_DATA_HOME=$home/.local/share \
            XDG_CACHE_HOME=$home/.cache taskset -c "$cpus" "$build/bench/pageswitch/bench_page_switch" "${args[@]}" \
            2>>"$gaps"
        done
      done
    done
    awk 'NF == 3 && $2 ~ /^[0-9.]+$/ {
           if (!($1 in gap)) order[n++] = $1
           if ($2 > gap[$1]) gap[$1] = $2
           if ($3 > busy[$1]) busy[$1] = $3
         }
         END { for (i = 0; i < n; ++i) printf "  %s %.1f %.1f\n", order[i], gap[order[i]], busy[order[i]] }' \
      "$scratch/gaps"
  done
done
