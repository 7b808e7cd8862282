# Shared by the benchmark scripts (sourced): the optimised build and the two
# machine shapes every figure is given for.

# The processors of the two shapes: every one of the machine unless BENCH_CPUS
# names a set, and two of them (BENCH_TWO_CPUS, 0,1 unless given), so a run on a
# machine whose first cores are kept for other work still measures both shapes.
export BENCH_CPUS=${BENCH_CPUS:-0-$(($(nproc --all) - 1))}
export BENCH_TWO_CPUS=${BENCH_TWO_CPUS:-0,1}

# Builds TARGETs in the benchmarks' own optimised build folder BUILD, configuring
# it when it holds no build yet: CMake options after "--" (default: a Release
# build) with the tests off and the benchmarks on. A folder configured otherwise
# (a test build, another build type) is refused rather than reconfigured, which
# would silently drop what it was configured for, such as its test targets.
# JOBS caps the compile jobs.
# Usage: bench_build BUILD TARGET... [-- CMAKE_OPTION...]
bench_build() {
  local build=$1 source targets=() options=()
  shift
  while (($#)) && [[ $1 != -- ]]; do targets+=("$1"); shift; done
  (($#)) && shift
  options=("$@")
  ((${#options[@]})) || options=(-DCMAKE_BUILD_TYPE=Release)
  options+=(-DQUELDA_TESTS=OFF -DQUELDA_BENCH=ON)
  source=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
  if [[ -f $build/CMakeCache.txt ]]; then
    local option name value have
    for option in "${options[@]}"; do
      name=${option#-D}
      name=${name%%=*}
      value=${option#*=}
      have=$(sed -n "s/^$name:[A-Z]*=//p" "$build/CMakeCache.txt")
      if [[ ${have^^} != "${value^^}" ]]; then
        echo "refusing to build in $build: it is configured with $name=${have:-(unset)}, the benchmark needs" \
          "$name=$value; give a folder of the benchmarks' own (the default is build/bench)" >&2
        return 1
      fi
    done
  else
    cmake -S "$source" -B "$build" -G Ninja "${options[@]}" >/dev/null
  fi
  cmake --build "$build" ${JOBS:+-j "$JOBS"} --target "${targets[@]}" >/dev/null
}

# Prints a heading: what the next run has, and the load average at its start.
bench_heading() {
  echo "== $1, load average $(cut -d' ' -f1-3 /proc/loadavg)"
}

# Runs the command on the benchmark's processors, then pinned to two.
bench_all_and_two_cpus() {
  bench_heading "all CPUs (taskset -c $BENCH_CPUS)"
  taskset -c "$BENCH_CPUS" "$@"
  bench_heading "two CPUs (taskset -c $BENCH_TWO_CPUS)"
  taskset -c "$BENCH_TWO_CPUS" "$@"
}
