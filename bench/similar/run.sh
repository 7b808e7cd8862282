#!/usr/bin/env bash
# Our similar-image folder scan at "非常相似" (threshold 0.45) against
# findimagedupes at 90 %, whole process against whole process on a warm cache,
# runs taken in turn and quoted as the median of the paired ratios with their
# range, each side's peak memory with its children, on all cores and pinned to
# two; both sides' groups scored against the generator's truth: the share of
# same-picture pairs found in one group (recall) and the groups that join
# different pictures (false groups).
#   (1) FILES (2,000) photo-like JPEGs of WIDTH × HEIGHT (3000 × 2000), a quarter
#       in groups of re-encoded, resized, recoloured, cropped and EXIF-turned
#       copies, each copy written a few files after its picture.
#   (2) the same pictures written in shuffled order: the scan compares each
#       picture with the 30 before it in date order, as the system's own does, so
#       copies made far apart in time are not grouped; its own row.
#   (3) the pictures that cost a decoder most (bench_similar large): progressive
#       JPEGs of 192 and 108 megapixels, a baseline one of 108, HEICs of 48 and 192.
#   (4) BIG (100,000) small pictures (640 × 427), ours alone: time and peak.
# Usage: bench/similar/run.sh [BUILD_DIR]   (RUNS=3, FILES, WIDTH, HEIGHT, BIG=0 skips (4))
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
top=$(cd "$here/../.." && pwd)
build=${1:-$top/build/bench}
source "$here/../common.sh"
bench_build "$build" bench_similar
command -v findimagedupes >/dev/null || { echo "findimagedupes is missing (scripts/setup installs it)"; exit 1; }
work=$(mktemp -d /tmp/quelda-similar-bench.XXXXXX)
trap 'rm -rf "$work"' EXIT
bin="$build/bench/similar/bench_similar"
export QT_QPA_PLATFORM=offscreen XDG_RUNTIME_DIR="$work"

"$bin" generate "$work/near" "${FILES:-2000}" 1 "${WIDTH:-3000}" "${HEIGHT:-2000}" 2>/dev/null
"$bin" generate "$work/shuffled" "${FILES:-2000}" 1 "${WIDTH:-3000}" "${HEIGHT:-2000}" shuffled 2>/dev/null
"$bin" large "$work/large" 2>/dev/null
PYTHONPATH="$here/.." python3 - "$bin" "$work" "${RUNS:-3}" "${BIG:-100000}" <<'PY'
import os, subprocess, sys
from wholeprocess import all_cpus, load_average, measure, paired, paired_line, shapes
bench, work, runs, big = sys.argv[1], sys.argv[2], int(sys.argv[3]), int(sys.argv[4])

def score(folder, out):
    with open(os.path.join(folder, "groups.txt"), "wb") as f:
        f.write(out)
    return subprocess.run([bench, "score", os.path.join(folder, "truth.txt"), os.path.join(folder, "groups.txt")],
                          capture_output=True, text=True).stdout.strip()

def unread(folder):
    return subprocess.run([bench, "unread", os.path.join(folder, "photos")], capture_output=True,
                          text=True).stdout.strip()

def face_off(label, folder, runs, shapes):
    photos = os.path.join(folder, "photos")
    subprocess.run(["sh", "-c", 'find "$0" -type f -exec cat {} + >/dev/null', photos])
    size = subprocess.run(["du", "-sh", photos], capture_output=True, text=True).stdout.split()[0]
    for cpus, shape in shapes:
        print(f"== {label} ({size}), {shape}, warm cache, {load_average()}")
        ours, theirs = paired([bench, "scan", photos, "0.45"],
                              ["findimagedupes", "-R", "-q", "-t", "90%", photos], cpus, runs)
        print(f"  ours {ours.text()} | findimagedupes {theirs.text()}")
        print(f"  {paired_line(ours, theirs, 'findimagedupes')}")
        # A peak is only comparable beside what each side read: ours refuses a
        # picture whose decode would need more than its budget rather than decode it
        # scaled, which keeps the memory down at the price of the recall.
        print(f"  ours: {score(folder, ours.out)}; {unread(folder)}")
        print(f"  findimagedupes: {score(folder, theirs.out)}")

both = shapes()
face_off("pictures with their copies nearby in date", os.path.join(work, "near"), runs, both)
face_off("the same pictures in shuffled date order", os.path.join(work, "shuffled"), runs, both[:1])
face_off("the largest pictures", os.path.join(work, "large"), max(1, runs - 1), both[:1])

if big:
    folder = os.path.join(work, "big")
    subprocess.run([bench, "generate", folder, str(big), "2", "640", "427"], check=True, stderr=subprocess.DEVNULL)
    print(f"== {big:,} pictures of 640 × 427, ours alone, all cores, {load_average()}")
    ours = measure([bench, "scan", os.path.join(folder, "photos"), "0.45"], all_cpus(), 1)
    print(f"  ours {ours.text()}; {score(folder, ours.out)}")
PY
