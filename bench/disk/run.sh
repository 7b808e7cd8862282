#!/usr/bin/env bash
# The disk analyser against gdu and du, whole process against whole process, warm
# cache against warm cache, runs taken in turn (ours, theirs, ours, …) and quoted
# as the median of the paired ratios with their range, on all cores and pinned to
# two. Peaks are each side's whole process tree.
#   (1) a generated tree: 40 top-level folders, 400,000 files up to six levels
#       deep, a few files above 100 MiB. load() of the root until the last size,
#       against `gdu -npc ROOT` and `du -s -B1 -l ROOT/*` (both also count the
#       folders' own blocks); every child's size is checked against `find CHILD !
#       -type d ! -type l -printf '%b\n'` summed × 512.
#   (2) the large-file search, against `find ROOT -type f -size +100M`.
#   (3) flat folders of 100,000 and 1,000,000 files (FLAT, a list): load() of the
#       folder until the last size, against `du -s` and `gdu` on it, with the
#       main thread's longest gap, of the analyser alone and of the disk page
#       shown off screen (bench_disk_page), each in turn with du.
#   (4) /usr.
# Usage: bench/disk/run.sh [FILES] [BUILD_DIR]   (FLAT="100000 1000000" RUNS=5)
set -euo pipefail
files=${1:-400000}
here=$(cd "$(dirname "$0")" && pwd)
top=$(cd "$here/../.." && pwd)
build=${2:-$top/build/bench}
source "$here/../common.sh"
bench_build "$build" bench_disk
bench_build "$build" bench_disk_page
for tool in gdu du find taskset; do
  command -v "$tool" >/dev/null || { echo "missing: $tool (scripts/setup installs it)"; exit 1; }
done

tree=$(mktemp -d /tmp/quelda-disk-bench.XXXXXX)
trap 'rm -rf "$tree"' EXIT
echo "Generating $files files in $tree/tree and flat folders of ${FLAT:-100000 1000000} files ..."
python3 - "$tree" "$files" ${FLAT:-100000 1000000} <<'PY'
import os, sys
base, total = sys.argv[1], int(sys.argv[2])
root = os.path.join(base, "tree")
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
# Flat folders: small files (one in eight holds a block), the way a folder of
# logs or exported photos' sidecars looks.
for count in sys.argv[3:]:
    flat = os.path.join(base, f"flat{count}")
    os.makedirs(flat)
    for i in range(int(count)):
        fd = os.open(os.path.join(flat, f"log{i:07d}.txt"), os.O_WRONLY | os.O_CREAT, 0o644)
        if i % 8 == 0:
            os.write(fd, b"x" * 100)
        os.close(fd)
PY
sync

PYTHONPATH="$here/.." python3 - "$tree" "$build/bench/disk" "${RUNS:-5}" "$files" ${FLAT:-100000 1000000} <<'PY'
import os, statistics, subprocess, sys
from wholeprocess import all_cpus, load_average, paired, paired_line, Figures, shapes
base, bins, runs, files = sys.argv[1], sys.argv[2], int(sys.argv[3]), int(sys.argv[4])
root = os.path.join(base, "tree")
bench, page = os.path.join(bins, "bench_disk"), os.path.join(bins, "bench_disk_page")
shapes = shapes()

def sizes_of(out):
    lines = out.decode().splitlines()
    return lines[0].split(), {p: int(s) for s, p in (l.split("\t", 1) for l in lines[1:])}

def expected(folder):
    found = subprocess.run(["find", folder, "!", "-type", "d", "!", "-type", "l", "-printf", "%b\\n"],
                           capture_output=True, text=True).stdout.split()
    return sum(int(b) for b in found) * 512

def face_off(folder, label, runs, children_checked=True):
    # A flat folder's million lines would cost more than its load: its children's
    # count and sum are printed instead.
    mode = "load" if children_checked else "sum"
    for cpus, shape in shapes:
        print(f"== {label}, {shape}, warm cache, {load_average()}")
        gaps, busy = [], []
        def note(side, out):
            if side == "a":
                first = out.split(b"\n", 1)[0].split()
                gaps.append(float(first[2]))
                busy.append(float(first[3]))
        ours, du = paired([bench, mode, folder],
                          ["sh", "-c", 'du -s -B1 -l "$0"/* "$0"/.[!.]* 2>/dev/null || true', folder]
                          if children_checked else ["du", "-s", "-B1", folder], cpus, runs, note)
        ours2, gdu = paired([bench, mode, folder], ["gdu", "-npcs", "--no-prefix", folder], cpus, runs, note)
        print(f"  ours {ours.text()} | du {du.text()} | gdu {gdu.text()}")
        print(f"  {paired_line(ours, du, 'du')}")
        print(f"  {paired_line(ours2, gdu, 'gdu')}")
        print(f"  main thread's longest gap (analyser and list model): median {statistics.median(gaps):.1f} ms,"
              f" {Figures.span(gaps)} ms; its own processor time in that stretch at most {max(busy):.1f} ms")
    return ours.out

def page_gap(folder, label):
    # The page shown off screen until its last size, in turn with du on the folder.
    for cpus, shape in shapes:
        print(f"== {label}, the page shown, {shape}, warm cache, {load_average()}")
        ours, du = paired([page, folder], ["du", "-s", "-B1", folder], cpus, 3,
                          lambda side, out: tuple(float(x) for x in out.split()) if side == "a" else None)
        gaps = ours.results
        print(f"  {paired_line(ours, du, 'du')}")
        print(f"  last size after {Figures.span([g[0] / 1000 for g in gaps])} s,"
              f" longest main-thread gap {Figures.span([g[1] for g in gaps])} ms ({load_average()})")

# (1) the tree
out = face_off(root, f"tree of {files:,} files", runs)
_, sizes = sizes_of(out)
wrong = [c for c in sorted(os.path.join(root, n) for n in os.listdir(root)) if sizes.get(c) != expected(c)]
print(f"  sizes checked against find: {len(sizes)} children, {len(wrong)} differ")

# (2) the large-file search
for cpus, shape in shapes:
    print(f"== largest files, {shape}, warm cache, {load_average()}")
    ours, find = paired([bench, "big", root], ["find", root, "-type", "f", "-size", "+100M"], cpus, runs)
    listed = sorted(l.split("\t", 1)[1] for l in ours.out.decode().splitlines()[1:])
    print(f"  {paired_line(ours, find, 'find')}; same files: {listed == sorted(find.out.decode().split())}")

# (3) flat folders
for count in sys.argv[5:]:
    folder = os.path.join(base, f"flat{count}")
    out = face_off(folder, f"flat folder of {int(count):,} files", max(3, runs - 2) if int(count) > 500000 else runs,
                   children_checked=False)
    count, total = (int(x) for x in out.decode().splitlines()[1].split("\t"))
    print(f"  {count} sizes; their sum checked against find: {total == expected(folder)}")
    page_gap(folder, f"flat folder of {count:,} files")

# (4) /usr
face_off("/usr", "/usr", runs)
PY
