#!/usr/bin/env bash
# FS::size beside `du -s -B1 -l` and `gdu -npcs`, whole process against whole
# process on a warm cache, runs taken in turn (ours, theirs, ours, …) and quoted
# as the median of the paired ratios with their range, each side's peak memory
# with its children, on every core of the machine and pinned to two
# (`taskset -c 0,1` unless BENCH_TWO_CPUS names two others): a
# generated tree of FILES files (default 1,000,000), one folder of FILES / 5 files,
# and /usr. Each of our answers is checked against du's less the blocks of the
# folders and links in the tree, which FS::size leaves out.
# Usage: bench/size/run.sh [FILES] [BUILD_DIR]
set -euo pipefail
files=${1:-1000000}
here=$(cd "$(dirname "$0")" && pwd)
top=$(cd "$here/../.." && pwd)
build=${2:-$top/build/bench}
for tool in du gdu find taskset; do
  command -v "$tool" >/dev/null || { echo "missing: $tool (scripts/setup installs it)"; exit 1; }
done
source "$here/../common.sh"
bench_build "$build" bench_size

tree=$(mktemp -d /tmp/quelda-size-bench.XXXXXX)
flat=$(mktemp -d /tmp/quelda-size-flat.XXXXXX)
trap 'rm -rf "$tree" "$flat"' EXIT
echo "Generating $files files in $tree and $((files / 5)) in the one folder $flat ..."
python3 - "$tree" "$files" "$flat" <<'PY'
import os, sys
root, total, flat = sys.argv[1], int(sys.argv[2]), sys.argv[3]
# 250 files a folder, three levels of folders; one file in 32 holds up to 4 KB and
# the rest are empty, so a million files take about 200 MB of disk: the walk's cost
# is in the entries, not in their sizes.
def write(path, n):
    with open(path, "wb") as f:
        if n % 32 == 0:
            f.write(b"x" * ((n * 7919) % 4000 + 1))

per_dir = 250
for i in range(0, total, per_dir):
    d = os.path.join(root, f"a{i // 25000}", f"b{(i // 2500) % 10}", f"c{i // per_dir}")
    os.makedirs(d, exist_ok=True)
    for n in range(i, min(i + per_dir, total)):
        write(os.path.join(d, f"f{n}.dat"), n)
# The same files, a fifth as many, in one folder: one listing every thread shares.
for n in range(total // 5):
    write(os.path.join(flat, f"f{n}.dat"), n)
PY
sync

python3 - "$here/.." "$build/bench/size/bench_size" "$tree" "$flat" /usr <<'PY'
import os, subprocess, sys
sys.path.insert(0, sys.argv[1])
from wholeprocess import all_cpus, load_average, paired, paired_line, shapes
bench, roots = sys.argv[2], sys.argv[3:]

def expected(root):
    """du's count less the folders' and links' own blocks."""
    du = int(subprocess.run(["du", "-s", "-B1", "-l", root], capture_output=True, text=True).stdout.split()[0])
    own = subprocess.run(["find", root, "(", "-type", "d", "-o", "-type", "l", ")", "-printf", "%b\\n"],
                         capture_output=True, text=True).stdout.split()
    return du - 512 * sum(int(b) for b in own)

print(load_average())
for root in roots:
    want = expected(root)
    for cpus, label in shapes():
        print(f"{root}, {label}, warm cache, {load_average()}:")
        ours, du = paired([bench, root], ["du", "-s", "-B1", "-l", root], cpus)
        ours2, gdu = paired([bench, root], ["gdu", "-npcs", "--no-prefix", root], cpus)
        got = int(ours.out.split()[0])
        print(f"  FS::size {ours.text()}; {got} bytes, {'equal to' if got == want else 'DIFFERENT from'} du less folders ({want})")
        print(f"  du       {du.text()}")
        print(f"  gdu      {gdu.text()}")
        print(f"  {paired_line(ours, du, 'du')}")
        print(f"  {paired_line(ours2, gdu, 'gdu')}")
print(load_average())
PY
