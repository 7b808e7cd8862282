#!/usr/bin/env bash
# The hosts editor with a block-list hosts file of 6 MB: the network tools page is
# opened (off screen), then 200 keystrokes are typed 20 ms apart into its editor, on
# all CPUs and on two; the main thread's longest gap while the page opens and while
# typing (and its own busy time in each stretch), the time until the text can be
# edited and the slowest keystroke, three runs each. There is no other tool to set
# beside it. The goal is no gap over 50 ms.
# Usage: bench/hosts/run.sh [BUILD_DIR] [SIZE_MB]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
top=$(cd "$here/../.." && pwd)
build=${1:-$top/build/bench}
size=${2:-6}
source "$here/../common.sh"
bench_build "$build" bench_hosts_editor
runtime=$(mktemp -d /tmp/quelda-hosts-bench.XXXXXX)
trap 'rm -rf "$runtime"' EXIT
export XDG_RUNTIME_DIR="$runtime"
run() {
  for _ in 1 2 3; do
    "$@" "$build/bench/hosts/bench_hosts_editor" "$size" 200 2>/dev/null |
      awk '{ printf "  opening: shown after %.0f ms, longest gap %.1f ms (busy %.1f ms), editable after %.0f ms; while typing: longest gap %.1f ms (busy %.1f ms), slowest key %.1f ms\n", $1, $2, $3, $4, $5, $6, $7 }'
  done
}
bench_heading "all CPUs (taskset -c $BENCH_CPUS)"
run taskset -c "$BENCH_CPUS"
bench_heading "two CPUs (taskset -c $BENCH_TWO_CPUS)"
run taskset -c "$BENCH_TWO_CPUS"
