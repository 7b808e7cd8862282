#!/usr/bin/env bash
# CPU time of one process listing as the processes page asks for it, answered
# from this machine's real /proc, against one run of procps' ps with the same columns.
# Usage: bench/processstatus/run.sh [ROUNDS] [BUILD_DIR]
set -euo pipefail
rounds=${1:-50}
here=$(cd "$(dirname "$0")" && pwd)
top=$(cd "$here/../.." && pwd)
build=${2:-$top/build/bench}
cmake -S "$top" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DQUELDA_TESTS=OFF -DQUELDA_BENCH=ON >/dev/null
cmake --build "$build" --target bench_processstatus >/dev/null
"$build/bench/processstatus/bench_processstatus" "$rounds"
