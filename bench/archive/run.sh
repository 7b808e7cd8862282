#!/usr/bin/env bash
# Extraction as a job does it (Extractor::runExtract, in a process of its own)
# against the plain tools on the same generated data: a tree of FILES files
# (default 20,000, about MB megabytes, default 500) as .zip and as .tar.gz against
# `bsdtar -xf`, and a lone GZ_MB megabyte file (default 1024) as .gz against
# `gunzip -c > file`, and a .tar.gz of MANY empty entries with long names (default
# 200,000: a 2 MB archive whose listing is 40 MB) against `bsdtar -xf` for memory.
# Whole process against whole process (children included),
# runs taken in turn, on all cores and pinned to two; every run's output is
# checked equal to the other tool's. Prints the median of the paired ratios with
# their range, and each side's peak memory.
# Usage: bench/archive/run.sh [BUILD_DIR]
set -euo pipefail
files=${FILES:-20000}
mb=${MB:-500}
gz_mb=${GZ_MB:-1024}
many=${MANY:-200000}
runs=${RUNS:-5}
here=$(cd "$(dirname "$0")" && pwd)
top=$(cd "$here/../.." && pwd)
build=${1:-$top/build/bench}
source "$here/../common.sh"
bench_build "$build" bench_archive
bench=$build/bench/archive/bench_archive
export LC_ALL=C.UTF-8 LANG=C.UTF-8

work=$(mktemp -d /tmp/quelda-archive-bench.XXXXXX)
trap 'rm -rf "$work"' EXIT
echo "Generating $files files (about $mb MB) and a $gz_mb MB file in $work ..."
mkdir -p "$work/src"
"$bench" tree "$work/src/tree" "$files" "$mb"
(cd "$work/src" && zip -r -q "$work/tree.zip" tree && bsdtar -czf "$work/tree.tar.gz" tree)
rm -rf "$work/src"
"$bench" file "$work/big.bin" "$gz_mb"
gzip -1 "$work/big.bin"
python3 - "$work/many.tar.gz" "$many" <<'PY'
import sys, tarfile
with tarfile.open(sys.argv[1], "w:gz", compresslevel=9) as t:
    for i in range(int(sys.argv[2])):
        entry = tarfile.TarInfo("many/" + "n" * 90 + "/%07d" % i + "x" * 60)
        t.addfile(entry)
PY
sync

python3 - "$here/.." "$bench" "$work" "$runs" <<'PY'
import hashlib, os, shutil, subprocess, sys
sys.path.insert(0, sys.argv[1])
from wholeprocess import all_cpus, load_average, paired, paired_line, shapes
bench, work, runs = sys.argv[2], sys.argv[3], int(sys.argv[4])
ref = os.path.join(work, "ref")

def fingerprint(path):
    """Every name below path with its kind, size and content digest."""
    if os.path.isfile(path):
        with open(path, "rb") as f:
            return hashlib.file_digest(f, "sha1").hexdigest()
    found = []
    for folder, dirs, names in os.walk(path):
        dirs.sort()
        for name in sorted(names):
            p = os.path.join(folder, name)
            with open(p, "rb") as f:
                found.append((os.path.relpath(p, path), os.path.getsize(p), hashlib.file_digest(f, "sha1").hexdigest()))
    return hashlib.sha1(repr(found).encode()).hexdigest()

def settle(path):
    """Removes what a run wrote and has the kernel write back what is pending, so
    neither side pays for the other's writing."""
    if os.path.isdir(path):
        shutil.rmtree(path)
    elif os.path.exists(path):
        os.remove(path)
    subprocess.run(["sync"], check=True)

def compare(name, archive, other_cmd, other_out, ours_out, label, runs=runs):
    def after(side, out):
        if side == "a":
            placed = out.decode().split(" ", 2)[2].strip()
            assert placed == ours_out, f"placed {placed}, expected {ours_out}"
            digest = fingerprint(placed)
            settle(placed)
        else:
            digest = fingerprint(other_out)
            settle(ref)
            os.makedirs(ref)
        return digest
    os.makedirs(ref, exist_ok=True)
    ours, other = paired([bench, "extract", archive], other_cmd, cpus, runs, after)
    settle(ref)
    same = len(set(ours.results + other.results)) == 1
    print(f"  {name:7} ours   {ours.text()}")
    print(f"  {'':7} {label:6} {other.text()}")
    print(f"  {'':7} {paired_line(ours, other, label)}; outputs {'equal' if same else 'DIFFERENT'}")

print(load_average())
tree = os.path.join(work, "tree")
for cpus, cores in shapes():
    print(f"{cores}:")
    bsdtar = lambda a: ["bsdtar", "-xf", a, "-C", ref]
    compare(".zip", f"{work}/tree.zip", bsdtar(f"{work}/tree.zip"), f"{ref}/tree", tree, "bsdtar")
    compare(".tar.gz", f"{work}/tree.tar.gz", bsdtar(f"{work}/tree.tar.gz"), f"{ref}/tree", tree, "bsdtar")
    gunzip = ["sh", "-c", 'exec gunzip -c "$0" > "$1"', f"{work}/big.bin.gz", f"{ref}/big.bin"]
    compare(".gz", f"{work}/big.bin.gz", gunzip, f"{ref}/big.bin", os.path.join(work, "big.bin"), "gunzip")
    compare("many", f"{work}/many.tar.gz", bsdtar(f"{work}/many.tar.gz"), f"{ref}/many", os.path.join(work, "many"),
            "bsdtar", max(1, runs // 2))
print(load_average())
PY
