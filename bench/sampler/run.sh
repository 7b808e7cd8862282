#!/usr/bin/env bash
# CPU time of one monitor cycle with the per-application pass against one
# `top -b -n 1` run, both on this machine's real /proc.
# Usage: bench/sampler/run.sh [ROUNDS] [BUILD_DIR]
set -euo pipefail
rounds=${1:-20}
here=$(cd "$(dirname "$0")" && pwd)
top=$(cd "$here/../.." && pwd)
build=${2:-$top/build/bench}
cmake -S "$top" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DQUELDA_TESTS=OFF -DQUELDA_BENCH=ON >/dev/null
cmake --build "$build" --target bench_sampler >/dev/null
"$build/bench/sampler/bench_sampler" "$rounds"
