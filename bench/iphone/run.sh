#!/usr/bin/env bash
# The iPhone page's two costs that grow with the photos:
# 1. Thumbnails: COUNT generated 4000 × 3000 JPEGs made into 240-pixel JPEG files
#    by our decode pool in one process, against `vipsthumbnail -s 240` over the same
#    files, 75 to a process under `xargs -P` (vips's own way to run on a folder), whole
#    process against whole process, runs taken in turn, on every core and pinned to
#    two; both sides' outputs checked to be the same files at the same pixel sizes.
# 2. Import: photos imported into a folder that already holds FILES files; the
#    longest time the main thread stays away from its event loop.
# Usage: bench/iphone/run.sh [BUILD_DIR] [COUNT] [FILES]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
top=$(cd "$here/../.." && pwd)
build=${1:-$top/build/bench}
count=${2:-300}
files=${3:-50000}
for tool in vipsthumbnail taskset xargs; do
  command -v "$tool" >/dev/null || { echo "missing: $tool (scripts/setup installs it)"; exit 1; }
done
source "$here/../common.sh"
bench_build "$build" bench_iphone_thumbs bench_iphone_import
tools="$build/bench/iphone"
work=$(mktemp -d /tmp/quelda-iphone-bench.XXXXXX)
trap 'rm -rf "$work"' EXIT
"$tools/bench_iphone_thumbs" make "$work/photos" "$count"

python3 - "$here/.." "$tools/bench_iphone_thumbs" "$work" <<'PY'
import os, shutil, subprocess, sys
sys.path.insert(0, sys.argv[1])
from wholeprocess import all_cpus, load_average, paired, paired_line, shapes, cpu_count
tool, work = sys.argv[2], sys.argv[3]
photos, ours_out, vips_out = f"{work}/photos", f"{work}/ours", f"{work}/vips"

def sizes(folder):
    return subprocess.run([tool, "sizes", folder], capture_output=True, text=True, check=True).stdout

outputs = {}
def after(side, _):
    """Keeps what a run wrote for the check, then clears it for the next run."""
    folder = ours_out if side == "a" else vips_out
    outputs[side] = sizes(folder)
    shutil.rmtree(folder)
    os.makedirs(folder)

print(load_average())
os.makedirs(ours_out)
os.makedirs(vips_out)
count = len(os.listdir(photos))
for (cpus, label), threads in zip(shapes(), (cpu_count(all_cpus()), 2)):
    ours = [tool, "thumbs", photos, ours_out, str(threads)]
    vips = ["sh", "-c", f'cd "$0" && ls *.JPG | xargs -P {threads} -n 75 vipsthumbnail -s 240 -o "$1/%s.JPG.jpg"',
            photos, vips_out]
    a, b = paired(ours, vips, cpus, runs=5, after=after)
    same = outputs["a"] == outputs["b"] and outputs["a"].count("\n") == count
    print(f"{label}, {count} thumbnails of 240 pixels written as JPEG files:")
    print(f"  decode pool    {a.text()}")
    print(f"  vipsthumbnail  {b.text()}")
    print(f"  {paired_line(a, b, 'vipsthumbnail')}; outputs {'the same files and pixel sizes' if same else 'DIFFERENT'}")
    if not same:
        print(outputs["a"][:400], outputs["b"][:400], sep="\n---\n")
print(load_average())
PY

"$tools/bench_iphone_import" "$work/import" "$files" 40
