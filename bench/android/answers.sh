#!/usr/bin/env bash
# Mutation run of the readers of phone answers: once built with AddressSanitizer and
# UndefinedBehaviorSanitizer for faults, once optimised for the bounds (1 MB read
# within 100 ms, at most 64 MB). Fails on the first fault or a bound not kept.
# Usage: bench/android/answers.sh [ROUNDS]
set -euo pipefail
rounds=${1:-20000}
here=$(cd "$(dirname "$0")" && pwd)
top=$(cd "$here/../.." && pwd)
export CMAKE_CXX_COMPILER_LAUNCHER=${CMAKE_CXX_COMPILER_LAUNCHER:-ccache}
for kind in sanitize release; do
  build=$top/build/bench-$kind
  if [ "$kind" = sanitize ]; then
    cmake -S "$top" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUELDA_SANITIZE=ON -DQUELDA_TESTS=OFF -DQUELDA_BENCH=ON >/dev/null
  else
    build=$top/build/bench
    cmake -S "$top" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DQUELDA_TESTS=OFF -DQUELDA_BENCH=ON >/dev/null
  fi
  cmake --build "$build" -j "${JOBS:-4}" --target bench_answers_mutation >/dev/null
  echo "== $kind"
  HOME=$(mktemp -d) UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 "$build/bench/android/bench_answers_mutation" "$rounds"
done
