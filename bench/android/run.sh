#!/usr/bin/env bash
# The phone-tool runner against the shell's own tools: 2,000 runs of /bin/true
# against `xargs -n 1`, and one child writing 256 MB to standard output and 64 MB
# to standard error against the same bytes poured through a pipe into `cat`.
# Usage: bench/android/run.sh [BUILD_DIR]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
top=$(cd "$here/../.." && pwd)
build=${1:-$top/build/bench}
source "$here/../common.sh"
bench_build "$build" bench_phone_run
tool="$build/bench/android/bench_phone_run"
out=$((256 * 1024 * 1024))
err=$((64 * 1024 * 1024))

best() { # best of five runs of a command, in milliseconds
  local best="" start end ms
  for _ in 1 2 3 4 5; do
    start=$(date +%s%N); "$@" >/dev/null; end=$(date +%s%N)
    ms=$(( (end - start) / 1000000 ))
    if [ -z "$best" ] || [ "$ms" -lt "$best" ]; then best=$ms; fi
  done
  echo "$best"
}
best_of_tool() { # best of five of the tool's own figure
  local best="" ms
  for _ in 1 2 3 4 5; do
    ms=$("$tool" "$@")
    if [ -z "$best" ] || [ "$ms" -lt "$best" ]; then best=$ms; fi
  done
  echo "$best"
}

xargs_ms=$(best sh -c 'seq 2000 | xargs -n 1 /bin/true')
runs_ms=$(best_of_tool runs 2000)
echo "2,000 runs: run ${runs_ms} ms, xargs -n 1 ${xargs_ms} ms, ratio $(awk "BEGIN{printf \"%.2f\", $runs_ms / ($xargs_ms > 0 ? $xargs_ms : 1)}")"

cat_ms=$(best sh -c "'$tool' child $out $err 2>&1 | cat")
large_ms=$(best_of_tool large $out $err)
echo "256 MB + 64 MB: run ${large_ms} ms, pipe into cat ${cat_ms} ms, ratio $(awk "BEGIN{printf \"%.2f\", $large_ms / ($cat_ms > 0 ? $cat_ms : 1)}")"
