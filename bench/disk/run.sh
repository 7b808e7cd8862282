#!/usr/bin/env bash
# The disk analyser against gdu, du and find on one generated tree: 40 top-level
# folders, 400,000 files up to six levels deep, a few files above 100 MiB, under
# 2 GB allocated. Then the load on /usr, also pinned to two cores.
#   (1) load() of the root until the last size, against `gdu -npc ROOT` and
#       `du -s -B1 -l ROOT/*` (times only: both also count the folders' own blocks);
#       every child's size is checked against `find CHILD ! -type d ! -type l
#       -printf '%b\n'` summed × 512.
#   (2) the large-file search, against `find ROOT -type f -size +100M`.
# Times are the best of three runs on a warm cache; peak memory is each run's
# maximum resident size.
# Usage: bench/disk/run.sh [FILES] [BUILD_DIR]
set -euo pipefail
files=${1:-400000}
here=$(cd "$(dirname "$0")" && pwd)
top=$(cd "$here/../.." && pwd)
build=${2:-$top/build/bench}
cmake -S "$top" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DQUELDA_TESTS=OFF -DQUELDA_BENCH=ON >/dev/null
cmake --build "$build" --target bench_disk >/dev/null
for tool in gdu du find taskset; do
  command -v "$tool" >/dev/null || { echo "missing: $tool (scripts/setup installs it)"; exit 1; }
done

tree=$(mktemp -d /tmp/quelda-disk-bench.XXXXXX)
trap 'rm -rf "$tree"' EXIT
echo "Generating $files files in $tree ..."
python3 - "$tree" "$files" <<'PY'
import os, sys
root, total = sys.argv[1], int(sys.argv[2])
# Folders of uneven weight, nested one to six levels, 100 files a folder; a third
# of the files are empty, the rest up to 3 KB (one block each).
weights = [1 + (i * 17) % 13 for i in range(40)]
scale = total / sum(weights)
counts = [int(w * scale) for w in weights]
counts[0] += total - sum(counts)
n = 0
for t, count in enumerate(counts):
    for j in range(count):
        depth = 1 + (j // 100) % 6
        parts = [f"top{t:02d}"] + [f"d{(j // 100 + k) % 7}" for k in range(depth - 1)] + [f"g{j // 600}"]
        d = os.path.join(root, *parts)
        if j % 100 == 0:
            os.makedirs(d, exist_ok=True)
        with open(os.path.join(d, f"f{n}"), "wb") as f:
            if n % 3:
                f.write(b"x" * (n % 3000 + 1))
        n += 1
for i, size in enumerate([150, 120, 101]):
    with open(os.path.join(root, f"top{i * 7:02d}", f"big{i}.bin"), "wb") as f:
        os.posix_fallocate(f.fileno(), 0, size * 1024 * 1024)
PY
sync

python3 - "$tree" "$build/bench/disk/bench_disk" <<'PY'
import os, subprocess, sys, tempfile, time
root, bench = sys.argv[1], sys.argv[2]

def run(cmd, pin=False):
    """Best of three warm runs: (seconds, peak KiB, output of the last run). The
    peak is taken by GNU time, whose own child is the tool alone."""
    if pin:
        cmd = ["taskset", "-c", "0,1"] + cmd
    best, peak, out = None, 0, b""
    with tempfile.NamedTemporaryFile() as note:
        for i in range(4):
            start = time.monotonic()
            out = subprocess.run(["/usr/bin/time", "-f", "%M", "-o", note.name] + cmd,
                                 stdout=subprocess.PIPE, stderr=subprocess.DEVNULL).stdout
            took = time.monotonic() - start
            if i == 0:
                continue  # warms the cache
            best = took if best is None else min(best, took)
            peak = max(peak, int(open(note.name).read().split()[-1]))
    return best, peak, out

def children(folder):
    return sorted(os.path.join(folder, n) for n in os.listdir(folder))

def load(folder, pin=False):
    label = folder + (" (2 cores)" if pin else "")
    ours, ours_mem, out = run([bench, "load", folder], pin)
    gdu, gdu_mem, _ = run(["gdu", "-npc", folder], pin)
    du, du_mem, _ = run(["sh", "-c", 'exec du -s -B1 -l "$0"/* "$0"/.[!.]* 2>/dev/null', folder], pin)
    print(f"load {label}: ours {ours:.2f} s, {ours_mem / 1024:.1f} MB | gdu {gdu:.2f} s, {gdu_mem / 1024:.1f} MB"
          f" | du {du:.2f} s, {du_mem / 1024:.1f} MB")
    print(f"  ratios: time {ours / gdu:.2f} of gdu, {ours / du:.2f} of du; memory {ours_mem / gdu_mem:.3f} of gdu")
    return out

out = load(root)
sizes = {}
for line in out.decode().splitlines()[1:]:
    size, path = line.split("\t", 1)
    sizes[path] = int(size)
wrong = 0
for child in children(root):
    found = subprocess.run(["find", child, "!", "-type", "d", "!", "-type", "l", "-printf", "%b\\n"],
                           capture_output=True, text=True).stdout.split()
    expected = sum(int(b) for b in found) * 512
    if sizes.get(child) != expected:
        wrong += 1
        print(f"  size differs: {child}: ours {sizes.get(child)}, find {expected}")
print(f"  sizes checked against find: {len(sizes)} children, {wrong} differ")

ours, ours_mem, out = run([bench, "big", root])
find, find_mem, found = run(["find", root, "-type", "f", "-size", "+100M"])
listed = sorted(line.split("\t", 1)[1] for line in out.decode().splitlines()[1:])
print(f"largest files: ours {ours:.2f} s, {ours_mem / 1024:.1f} MB | find {find:.2f} s, {find_mem / 1024:.1f} MB"
      f" | ratio {ours / find:.2f}; same files: {listed == sorted(found.decode().split())}")

load("/usr")
load("/usr", pin=True)
PY
