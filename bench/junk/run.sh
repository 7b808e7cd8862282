#!/usr/bin/env bash
# The junk scan against `du -s -B1` over the same cache folders, one after another:
# a generated ~/Library/Caches of 500 folders holding 200,000 files in all.
# Usage: bench/junk/run.sh [FOLDERS] [FILES] [BUILD_DIR]
set -euo pipefail
folders=${1:-500}
files=${2:-200000}
here=$(cd "$(dirname "$0")" && pwd)
top=$(cd "$here/../.." && pwd)
build=${3:-$top/build/bench}
cmake -S "$top" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DQUELDA_TESTS=OFF -DQUELDA_BENCH=ON >/dev/null
cmake --build "$build" --target bench_junk >/dev/null

home=$(mktemp -d /tmp/quelda-junk-bench.XXXXXX)
trap 'rm -rf "$home"' EXIT
caches="$home/Library/Caches"
echo "Generating $files files in $folders folders under $caches ..."
python3 - "$caches" "$folders" "$files" <<'PY'
import os, sys
root, folders, total = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
# Cache folders differ in size like real ones: a few large, many small, each
# nested a few levels deep.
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
            f.write(b"x" * ((n * 7919) % 6000 + 1))
        n += 1
PY
sync

# Warm the caches for both tools alike, then keep the best of five runs each.
du -s -B1 "$caches"/* >/dev/null
best_du=""
for _ in 1 2 3 4 5; do
  start=$(date +%s%N); du -s -B1 "$caches"/* >/dev/null; end=$(date +%s%N)
  ms=$(( (end - start) / 1000000 ))
  if [ -z "$best_du" ] || [ "$ms" -lt "$best_du" ]; then best_du=$ms; fi
done
read -r ours items bytes < <("$build/bench/junk/bench_junk" "$home" 5)
du_bytes=$(du -s -B1 "$caches"/* | awk '{s += $1} END {print s}')
echo "junk scan: ${ours} ms (${items} items, ${bytes} bytes of files)"
echo "du -s -B1 over the same folders: ${best_du} ms (${du_bytes} bytes, folders included)"
python3 -c "print(f'ratio ours/du: {$ours / max(1, $best_du):.2f}')"
