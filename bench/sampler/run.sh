#!/usr/bin/env bash
# CPU time of the monitor's steady cycle against one steady cycle of
# `top -b -d 1`, on this machine's real /proc: on every CPU the process may use,
# then pinned to two (taskset -c 0,1 unless BENCH_TWO_CPUS names two others). Takes about (2 × CYCLES + 2) × ROUNDS
# seconds for each of the two.
# Usage: bench/sampler/run.sh [CYCLES] [ROUNDS] [BUILD_DIR]
set -euo pipefail
cycles=${1:-10}
rounds=${2:-3}
here=$(cd "$(dirname "$0")" && pwd)
build=${3:-$here/../../build/bench}
source "$here/../common.sh"
bench_build "$build" bench_sampler
bench_all_and_two_cpus "$build/bench/sampler/bench_sampler" "$cycles" "$rounds"
