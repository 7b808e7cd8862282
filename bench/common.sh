# Shared by the benchmark scripts (sourced): the optimised build and the two
# machine shapes every figure is given for.

# Configures the optimised benchmark build in BUILD_DIR (tests off) and builds TARGET.
bench_build() {
  local target=$1 build=$2
  local source
  source=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
  cmake -S "$source" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DQUELDA_TESTS=OFF -DQUELDA_BENCH=ON >/dev/null
  cmake --build "$build" --target "$target" >/dev/null
}

# Prints a heading: what the next run has, and the load average at its start.
bench_heading() {
  echo "== $1, load average $(cut -d' ' -f1-3 /proc/loadavg)"
}

# Runs the command on every CPU the process may use, then pinned to two.
bench_all_and_two_cpus() {
  bench_heading "all CPUs ($(nproc))"
  "$@"
  bench_heading "two CPUs (taskset -c 0,1)"
  taskset -c 0,1 "$@"
}
