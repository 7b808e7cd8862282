#!/usr/bin/env bash
# Mutation run of the HID++ client's readers of device data, built with AddressSanitizer
# and UndefinedBehaviorSanitizer: mutated report descriptors, resolution lists and
# whole device replies. Fails on the first fault or on a bound that is not kept.
# Usage: bench/hidpp/run.sh [ROUNDS] [BUILD_DIR]
set -euo pipefail
rounds=${1:-20000}
here=$(cd "$(dirname "$0")" && pwd)
top=$(cd "$here/../.." && pwd)
build=${2:-$top/build/bench-sanitize}
export CMAKE_CXX_COMPILER_LAUNCHER=${CMAKE_CXX_COMPILER_LAUNCHER:-ccache}
source "$here/../common.sh"
bench_build "$build" bench_hidpp_mutation -- -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUELDA_SANITIZE=ON
HOME=$(mktemp -d) QT_QPA_PLATFORM=offscreen UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
    "$build/bench/hidpp/bench_hidpp_mutation" "$rounds"
