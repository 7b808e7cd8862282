#!/usr/bin/env bash
# The processes page's listing answered by the emulation from this machine's real
# /proc against procps' ps doing the same work, whole process against whole
# process, runs taken in turn and quoted as the median of the paired ratios with
# their range, on all cores and pinned to two. The same work: the same rows (the
# emulation lists no kernel threads, as the system it stands in for has none, so
# ps is asked for every process but kthreadd and its children) and the same files
# read per row (our comm column is the program's path from /proc/PID/cmdline, so
# ps prints args, which reads it too, where its comm would read only stat; ps's
# %cpu means another thing but comes from the same stat line):
#   (1) one listing: our program started, listing once and exiting, against one ps
#       (cold against cold: each process starts with nothing kept);
#   (2) the page's way over a minute: one process listing every 2 s (LISTINGS,
#       30, the later ones reading only what changes) against as many ps runs 2 s
#       apart (each cold, as a tool run from a page is); compare the CPU time.
# The rows are checked: the process ids both list (those alive through both runs),
# and those only one side lists.
# Usage: bench/processstatus/run.sh [RUNS] [BUILD_DIR]   (LISTINGS=30, INTERVAL_MS=2000)
set -euo pipefail
runs=${1:-7}
here=$(cd "$(dirname "$0")" && pwd)
top=$(cd "$here/../.." && pwd)
build=${2:-$top/build/bench}
source "$here/../common.sh"
bench_build "$build" bench_processstatus
PYTHONPATH="$here/.." python3 - "$build/bench/processstatus/bench_processstatus" "$runs" "${LISTINGS:-30}" \
  "${INTERVAL_MS:-2000}" <<'PY'
import os, sys
from wholeprocess import all_cpus, load_average, paired, paired_line, shapes
bench, runs, listings, interval = sys.argv[1], int(sys.argv[2]), int(sys.argv[3]), int(sys.argv[4])
columns = "pid=,user=,%cpu=,rss=,args="
# Every process but kthreadd (pid 2) and the kernel threads it started.
rows = "-N --ppid 2 --pid 2"

def pids(out):
    return {line.split()[0] for line in out.decode(errors="replace").splitlines() if line.strip()}

for cpus, shape in shapes():
    print(f"== one listing, cold against cold, {shape}, {load_average()}")
    ours, ps = paired([bench], ["ps", *rows.split(), "-o", columns], cpus, runs)
    common = pids(ours.out) & pids(ps.out)
    print(f"  ours {ours.text()} | ps {ps.text()}")
    print(f"  {paired_line(ours, ps, 'ps')}")
    print(f"  rows: {len(pids(ours.out))} ours, {len(pids(ps.out))} ps, {len(common)} in both;"
          f" only ours {len(pids(ours.out) - common)}, only ps {len(pids(ps.out) - common)}"
          f" (processes that started or ended between the runs)")
    pause = interval / 1000
    print(f"== {listings} listings {pause:g} s apart: one process against {listings} ps runs, {shape},"
          f" {load_average()}")
    ours, ps = paired([bench, str(listings), str(interval)],
                      ["sh", "-c", f'for i in $(seq {listings}); do ps {rows} -o {columns};'
                                   f' [ $i = {listings} ] || sleep {pause:g}; done'],
                      cpus, max(2, runs // 3))
    print(f"  ours {ours.text()} | ps {ps.text()} (wall includes {(listings - 1) * pause:g} s of waiting)")
    print(f"  {paired_line(ours, ps, 'ps')} (compare CPU)")
PY
