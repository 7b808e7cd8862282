#!/usr/bin/env bash
# Cost of one camera check when nothing changed (the device-node watch) against a
# look through every open file of every process, on this machine's real /proc and
# /dev, quiet and with one process holding OPEN_FILES open files; on every CPU the
# process may use, then pinned to two (taskset -c 0,1 unless BENCH_TWO_CPUS names two others).
# Usage: bench/camera/run.sh [OPEN_FILES] [LOOKS] [BUILD_DIR]
set -euo pipefail
files=${1:-20000}
looks=${2:-20}
here=$(cd "$(dirname "$0")" && pwd)
build=${3:-$here/../../build/bench}
source "$here/../common.sh"
bench_build "$build" bench_camera
bench_all_and_two_cpus "$build/bench/camera/bench_camera" "$files" "$looks"
