#!/usr/bin/env bash
# The processes page's listing answered by the emulation from this machine's real
# /proc against procps' ps with the same columns (whose %cpu means another thing,
# but which reads the same files for the same rows), whole process against whole
# process, runs taken in turn and quoted as the median of the paired ratios with
# their range, on all cores and pinned to two:
#   (1) one listing: our program started, listing once and exiting, against one ps
#       (cold against cold: each process starts with nothing kept);
#   (2) the page's way over a minute: one process listing every 2 s (LISTINGS,
#       30, the later ones reading only what changes) against as many ps runs 2 s
#       apart (each cold, as a tool run from a page is); compare the CPU time.
# The rows are checked: the process ids both list (those alive through both runs).
# Usage: bench/processstatus/run.sh [RUNS] [BUILD_DIR]   (LISTINGS=30, INTERVAL_MS=2000)
set -euo pipefail
runs=${1:-7}
here=$(cd "$(dirname "$0")" && pwd)
top=$(cd "$here/../.." && pwd)
build=${2:-$top/build/bench}
source "$here/../common.sh"
bench_build bench_processstatus "$build"
PYTHONPATH="$here/.." python3 - "$build/bench/processstatus/bench_processstatus" "$runs" "${LISTINGS:-30}" \
  "${INTERVAL_MS:-2000}" <<'PY'
import os, sys
from wholeprocess import all_cpus, load_average, paired, paired_line
bench, runs, listings, interval = sys.argv[1], int(sys.argv[2]), int(sys.argv[3]), int(sys.argv[4])
columns = "pid=,user=,%cpu=,rss=,comm="

def pids(out):
    return {line.split()[0] for line in out.decode(errors="replace").splitlines() if line.strip()}

for cpus, shape in ((all_cpus(), f"all {os.cpu_count()} cores"), ("0,1", "2 cores")):
    print(f"== one listing, cold against cold, {shape}, {load_average()}")
    ours, ps = paired([bench], ["ps", "-axo", columns], cpus, runs)
    common = pids(ours.out) & pids(ps.out)
    print(f"  ours {ours.text()} | ps {ps.text()}")
    print(f"  {paired_line(ours, ps, 'ps')}")
    print(f"  rows: {len(pids(ours.out))} ours, {len(pids(ps.out))} ps, {len(common)} in both")
    pause = interval / 1000
    print(f"== {listings} listings {pause:g} s apart: one process against {listings} ps runs, {shape},"
          f" {load_average()}")
    ours, ps = paired([bench, str(listings), str(interval)],
                      ["sh", "-c", f'for i in $(seq {listings}); do ps -axo {columns};'
                                   f' [ $i = {listings} ] || sleep {pause:g}; done'],
                      cpus, max(2, runs // 3))
    print(f"  ours {ours.text()} | ps {ps.text()} (wall includes {(listings - 1) * pause:g} s of waiting)")
    print(f"  {paired_line(ours, ps, 'ps')} (compare CPU)")
PY
