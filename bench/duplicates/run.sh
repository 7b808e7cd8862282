#!/usr/bin/env bash
# Our duplicate scanner beside jdupes (also with -Q, which trusts the hash as we
# do), fdupes and rmlint: whole process against whole process on a warm cache,
# runs taken in turn (ours, theirs, ours, …) and quoted as the median of the
# paired ratios with their range, each side's peak memory with its children, on
# all cores and pinned to two (taskset -c 0,1 unless BENCH_TWO_CPUS names two others). Groups are checked twice: over the
# files our skip rules leave (hidden items, packages, caches, projects; they must
# be equal), and over all files, where the difference is counted: the files the
# other tool groups that our rules leave out.
#   bench/duplicates/run.sh [BUILD_DIR] [FOLDER]
# Without FOLDER a tree is generated: FILES files of 1 KB to MAXBYTES (defaults 3,000
# and 1,000,000; the larger runs: FILES=100000 MAXBYTES=200000 writes about 3.6 GB,
# FILES=1000000 MAXBYTES=4000 about 2.4 GB). PEERS picks the other tools, RUNS the
# pairs, CPUS the processor sets ("all" for every core).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
top=$(cd "$here/../.." && pwd)
BUILD=${1:-$top/build/bench}
FOLDER=${2:-}
source "$here/../common.sh"
bench_build "$BUILD" bench_duplicates
BIN="$BUILD/bench/duplicates/bench_duplicates"
WORK=$(mktemp -d /tmp/quelda-duplicates-bench.XXXXXX)
trap 'rm -rf "$WORK"' EXIT
if [ -n "$FOLDER" ]; then
  TREE=$FOLDER
else
  TREE="$WORK/tree"
  "$BIN" generate "$TREE" "${FILES:-3000}" "${MAXBYTES:-1000000}"
fi
echo "tree: $TREE, $(find "$TREE" -type f | wc -l) files, $(du -sh "$TREE" | cut -f1)"
find "$TREE" -type f -print0 | xargs -0 cat >/dev/null 2>&1 || true
"$BIN" considered "$TREE" 1 >"$WORK/considered"
PYTHONPATH="$here/.." python3 - "$BIN" "$TREE" "$WORK" "${RUNS:-5}" "${PEERS:-jdupes jdupes-Q fdupes rmlint}" \
  "${CPUS:-all $BENCH_TWO_CPUS}" <<'PY'
import os, subprocess, sys
from wholeprocess import all_cpus, load_average, paired, paired_line
bench, tree, work, runs, peers, shapes = sys.argv[1:7]
runs = int(runs)
rmlint_out = os.path.join(work, "rmlint.out")
commands = {
    "jdupes": ["jdupes", "-r", "-q", tree],
    "jdupes-Q": ["jdupes", "-r", "-q", "-Q", tree],
    "fdupes": ["fdupes", "-r", "-q", tree],
    # rmlint replaces its output file by renaming; never point it at /dev/null.
    "rmlint": ["rmlint", "-T", "df", "-o", f"fdupes:{rmlint_out}", tree],
}

def canon(name, out, considered):
    raw = os.path.join(work, f"{name}.txt")
    with open(raw, "wb") as f:
        f.write(out)
    args = [bench, "canon", raw] + ([os.path.join(work, "considered")] if considered else [])
    return subprocess.run(args, capture_output=True, text=True).stdout.splitlines()

def files_of(groups):
    return {f for g in groups for f in g.split()}

ok = True
for cpus in shapes.split():
    shape = f"all {os.cpu_count()} cores" if cpus == "all" else f"CPUs {cpus}"
    pin = all_cpus() if cpus == "all" else cpus
    for peer in peers.split():
        print(f"== ours against {peer}, {shape}, warm cache, {load_average()}")
        outs = {}
        def keep(side, out):
            if side == "b" and peer == "rmlint":
                # Taken away after each run: rmlint would keep a dated copy of
                # an output file it finds, and canon reads the groups twice.
                with open(rmlint_out, "rb") as f:
                    out = f.read()
                os.remove(rmlint_out)
            outs[side] = out
        ours, theirs = paired([bench, "scan", tree, "1"], commands[peer], pin, runs, keep)
        print(f"  ours {ours.text()} | {peer} {theirs.text()}")
        print(f"  {paired_line(ours, theirs, peer)}")
        if cpus != shapes.split()[0]:
            continue
        ours_considered, theirs_considered = canon("ours", outs["a"], True), canon(peer, outs["b"], True)
        same = ours_considered == theirs_considered
        ok = ok and same
        ours_all, theirs_all = canon("ours", outs["a"], False), canon(peer, outs["b"], False)
        left_out = files_of(theirs_all) - files_of(ours_all)
        print(f"  groups over the files our rules leave: {'equal' if same else 'DIFFERENT'}"
              f" ({len(ours_considered)} groups); over all files: ours {len(ours_all)} groups of"
              f" {len(files_of(ours_all))} files, {peer} {len(theirs_all)} of {len(files_of(theirs_all))},"
              f" {len(left_out)} files grouped by {peer} that our skip rules leave out")
sys.exit(0 if ok else 1)
PY
