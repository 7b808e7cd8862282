#!/usr/bin/env bash
# Mutation run of the readers of phone answers: once built with AddressSanitizer and
# UndefinedBehaviorSanitizer for faults, once optimised for the bounds (1 MB read
# within 100 ms, at most 64 MB). Fails on the first fault or a bound not kept.
# Usage: bench/android/answers.sh [ROUNDS]
set -euo pipefail
rounds=${1:-20000}
here=$(cd "$(dirname "$0")" && pwd)
top=$(cd "$here/../.." && pwd)
source "$here/../common.sh"
export CMAKE_CXX_COMPILER_LAUNCHER=${CMAKE_CXX_COMPILER_LAUNCHER:-ccache}
for kind in sanitize release; do
  build=$top/build/bench-$kind
  if [ "$kind" = sanitize ]; then
    bench_build "$build" bench_answers_mutation -- -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUELDA_SANITIZE=ON
  else
    build=$top/build/bench
    bench_build "$build" bench_answers_mutation
  fi
  echo "== $kind"
  HOME=$(mktemp -d) UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 "$build/bench/android/bench_answers_mutation" "$rounds"
done
