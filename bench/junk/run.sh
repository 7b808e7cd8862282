#!/usr/bin/env bash
# The junk scan beside `du -s -B1` over the same cache folders, one after another,
# whole process against whole process, on every core of the machine and pinned to
# two (`taskset -c 0,1` unless BENCH_TWO_CPUS names two others): a generated ~/Library/Caches of FOLDERS folders holding
# FILES files in all. The scan's total is checked against du's less the blocks of
# the folders and links, which the scan leaves out.
# Usage: bench/junk/run.sh [FOLDERS] [FILES] [BUILD_DIR]
set -euo pipefail
folders=${1:-500}
files=${2:-200000}
here=$(cd "$(dirname "$0")" && pwd)
top=$(cd "$here/../.." && pwd)
build=${3:-$top/build/bench}
for tool in du find taskset; do
  command -v "$tool" >/dev/null || { echo "missing: $tool (scripts/setup installs it)"; exit 1; }
done
source "$here/../common.sh"
bench_build "$build" bench_junk

home=$(mktemp -d /tmp/quelda-junk-bench.XXXXXX)
trap 'rm -rf "$home"' EXIT
caches="$home/Library/Caches"
echo "Generating $files files in $folders folders under $caches ..."
python3 - "$caches" "$folders" "$files" <<'PY'
import os, sys
root, folders, total = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
# Cache folders differ in size like real ones: a few large, many small, each
# nested a few levels deep. One file in eight holds up to 4 KB and the rest are
# empty, so 200,000 files take about 100 MB of disk.
weights = [1 + (i * 37) % 23 for i in range(folders)]
scale = total / sum(weights)
counts = [int(w * scale) for w in weights]
counts[0] += total - sum(counts)
n = 0
for i, count in enumerate(counts):
    name = f"com.example.app{i}" if i % 3 else f"Tool{i}"
    for j in range(count):
        d = os.path.join(root, name, f"d{j // 200}", f"e{(j // 20) % 10}")
        os.makedirs(d, exist_ok=True)
        with open(os.path.join(d, f"f{j}"), "wb") as f:
            if n % 8 == 0:
                f.write(b"x" * ((n * 7919) % 4000 + 1))
        n += 1
PY
sync

python3 - "$here/.." "$build/bench/junk/bench_junk" "$home" "$caches" <<'PY'
import os, subprocess, sys
sys.path.insert(0, sys.argv[1])
from wholeprocess import all_cpus, load_average, measure, ratio_line, shapes
bench, home, caches = sys.argv[2:]
du_cmd = ["sh", "-c", 'exec du -s -B1 "$0"/*', caches]
du_total = sum(int(line.split()[0]) for line in subprocess.run(du_cmd, capture_output=True, text=True).stdout.splitlines())
own = subprocess.run(["find", caches, "-mindepth", "1", "(", "-type", "d", "-o", "-type", "l", ")", "-printf", "%b\\n"],
                     capture_output=True, text=True).stdout.split()
want = du_total - 512 * sum(int(b) for b in own)

print(load_average())
for cpus, label in shapes():
    ours = measure([bench, home], cpus)
    du = measure(du_cmd, cpus)
    items, got = (int(v) for v in ours.out.split())
    print(f"{label}:")
    print(f"  junk scan {ours.text()}; {items} items, {got} bytes, {'equal to' if got == want else 'DIFFERENT from'} du less folders ({want})")
    print(f"  du        {du.text()}")
    print(f"  {ratio_line(ours, du, 'du')}")
print(load_average())
PY
