#!/usr/bin/env bash
# Times the event tap's callback for wheel and button events and one smooth-scroller
# step, with the allocations per event (the callback must make none).
# Usage: bench/inputdevices/run.sh [BUILD_DIR]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
top=$(cd "$here/../.." && pwd)
build=${1:-$top/build/bench}
source "$here/../common.sh"
bench_build "$build" bench_inputdevices
QT_QPA_PLATFORM=offscreen "$build/bench/inputdevices/bench_inputdevices" --benchmark_min_time=0.5
