#!/usr/bin/env bash
# Mutated property lists through the reader: COUNT inputs (bit flips, truncations, offset
# table, trailer and length fields for binary files; inserted, repeated and cut markup for
# XML) from ordinary and hostile seeds, each read in a child process. The sanitizer build
# finds crashes; the optimised build gives the time and memory a user's copy needs.
# Usage: bench/plist-mutate/run.sh [COUNT] [SEED]
set -euo pipefail
count=${1:-3000}
seed=${2:-1}
here=$(cd "$(dirname "$0")" && pwd)
top=$(cd "$here/../.." && pwd)
source "$here/../common.sh"
export CMAKE_CXX_COMPILER_LAUNCHER=${CMAKE_CXX_COMPILER_LAUNCHER:-ccache}

corpus=$(mktemp -d /tmp/quelda-plist-mutate.XXXXXX)
status=0
# The inputs stay for a look when one of them crashed the reader.
trap 'if [ "$status" -eq 0 ]; then rm -rf "$corpus"; else echo "inputs kept in $corpus"; fi' EXIT
python3 "$here/mutate.py" "$corpus" "$count" "$seed"

run() {
  local build=$1; shift
  bench_build "$build" plist_mutate -- "$@"
  "$build/bench/plist-mutate/plist_mutate" "$corpus" || status=$?
}

echo "== sanitizer build (AddressSanitizer, UndefinedBehaviorSanitizer)"
ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1} UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1} \
  run "$top/build/bench-sanitize" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUELDA_SANITIZE=ON
echo "== optimised build"
run "$top/build/bench" -DCMAKE_BUILD_TYPE=Release
exit "$status"
