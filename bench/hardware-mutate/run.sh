#!/usr/bin/env bash
# Mutation run of the hardware report's readers: mutated system_profiler reports
# through the report model, and mutated kernel files (/proc, /sys, EDID, the mount
# table, the PCI id list) and desktop entries through the profiler emulation and the
# icon lookup. The sanitizer build (AddressSanitizer, UndefinedBehaviorSanitizer)
# finds faults; the optimised build checks the time bounds.
# Usage: bench/hardware-mutate/run.sh [ROUNDS]
set -euo pipefail
rounds=${1:-3000}
here=$(cd "$(dirname "$0")" && pwd)
top=$(cd "$here/../.." && pwd)
source "$here/../common.sh"
export CMAKE_CXX_COMPILER_LAUNCHER=${CMAKE_CXX_COMPILER_LAUNCHER:-ccache}
status=0

run() {
  local build=$1; shift
  bench_build "$build" bench_hardware_mutation -- "$@"
  QT_QPA_PLATFORM=offscreen "$build/bench/hardware-mutate/bench_hardware_mutation" "$rounds" || status=$?
}

echo "== sanitizer build"
UBSAN_OPTIONS=${UBSAN_OPTIONS:-halt_on_error=1:print_stacktrace=1} \
  run "$top/build/bench-sanitize" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUELDA_SANITIZE=ON
echo "== optimised build"
run "$top/build/bench" -DCMAKE_BUILD_TYPE=Release
exit "$status"
