#!/usr/bin/env bash
# FS::size against `du -s -B1 -l` on the same generated tree (default 200,000 files).
# Usage: bench/size/run.sh [FILES] [BUILD_DIR]
set -euo pipefail
files=${1:-200000}
here=$(cd "$(dirname "$0")" && pwd)
top=$(cd "$here/../.." && pwd)
build=${2:-$top/build/bench}
cmake -S "$top" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DQUELDA_TESTS=OFF -DQUELDA_BENCH=ON >/dev/null
cmake --build "$build" --target bench_size >/dev/null

tree=$(mktemp -d /tmp/quelda-size-bench.XXXXXX)
trap 'rm -rf "$tree"' EXIT
echo "Generating $files files in $tree ..."
python3 - "$tree" "$files" <<'PY'
import os, sys
root, total = sys.argv[1], int(sys.argv[2])
per_dir = 250
for i in range(0, total, per_dir):
    d = os.path.join(root, f"a{i // 25000}", f"b{(i // 2500) % 10}", f"c{i // per_dir}")
    os.makedirs(d, exist_ok=True)
    for j in range(min(per_dir, total - i)):
        n = i + j
        with open(os.path.join(d, f"f{n}.dat"), "wb") as f:
            f.write(b"x" * ((n * 7919) % 9000 + 1))
PY
sync

best_du=""
for _ in 1 2 3 4 5; do
  start=$(date +%s%N); du -s -B1 -l "$tree" >/dev/null; end=$(date +%s%N)
  ms=$(( (end - start) / 1000000 ))
  if [ -z "$best_du" ] || [ "$ms" -lt "$best_du" ]; then best_du=$ms; fi
done
read -r ours bytes < <("$build/bench/size/bench_size" "$tree" 5)
du_bytes=$(du -s -B1 -l "$tree" | cut -f1)
echo "FS::size: ${ours} ms (${bytes} bytes of files)"
echo "du -s -B1 -l: ${best_du} ms (${du_bytes} bytes, folders included)"
python3 -c "print(f'ratio ours/du: {float(\"$ours\") / max(1, $best_du):.2f}')"
