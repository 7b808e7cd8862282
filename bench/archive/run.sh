#!/usr/bin/env bash
# Extraction as a job does it (Extractor::runExtract) against the plain tools on the
# same generated data: a tree of FILES files (default 20,000, about MB megabytes,
# default 500) as .zip and as .tar.gz against `bsdtar -xf`, and a lone GZ_MB
# megabyte file (default 1024) as .gz against `gunzip -c > file`.
# Prints the best of RUNS runs (default 5), the ratios and this program's peak memory.
# Usage: bench/archive/run.sh [BUILD_DIR]
set -euo pipefail
files=${FILES:-20000}
mb=${MB:-500}
gz_mb=${GZ_MB:-1024}
runs=${RUNS:-5}
here=$(cd "$(dirname "$0")" && pwd)
top=$(cd "$here/../.." && pwd)
build=${1:-$top/build/bench}
cmake -S "$top" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DQUELDA_TESTS=OFF -DQUELDA_BENCH=ON >/dev/null
cmake --build "$build" --target bench_archive >/dev/null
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
"$bench" file "$work/small.bin" 64
gzip -1 "$work/big.bin" "$work/small.bin"
sync

now() { date +%s%N; }
ms() { echo $(( ($2 - $1) / 1000000 )); }

# One timed run of each side, alternating, each after the previous run's data has
# been written out and removed, so neither pays for the other's write-back.
# Ours prints "<ms> <peak KiB> <output>".
ours_once() {
  local line; line=$("$bench" extract "$1")
  rm -rf "${line#* * }"; sync
  echo "${line%% /*}"
}
bsdtar_once() {
  mkdir "$work/ref"
  local s e; s=$(now); bsdtar -xf "$1" -C "$work/ref"; e=$(now)
  rm -rf "$work/ref"; sync
  ms "$s" "$e"
}
gunzip_once() {
  local s e; s=$(now); gunzip -c "$1" > "$work/ref.out"; e=$(now)
  rm -f "$work/ref.out"; sync
  ms "$s" "$e"
}
# compare NAME ARCHIVE REFERENCE-FUNCTION REFERENCE-NAME: the best of $runs each.
compare() {
  local name=$1 archive=$2 ref=$3 ref_name=$4 o=() r=()
  for _ in $(seq "$runs"); do
    o+=("$(ours_once "$archive")")
    r+=("$($ref "$archive")")
  done
  local best_o best_r
  best_o=$(printf '%s\n' "${o[@]}" | sort -n | head -1)
  best_r=$(printf '%s\n' "${r[@]}" | sort -n | head -1)
  read -r o_ms o_peak <<<"$best_o"
  printf '%-8s ours %6d ms  %-12s %6d ms  ratio %.2f  our peak memory %d MiB\n' "$name" "$o_ms" "$ref_name" \
    "$best_r" "$(awk -v a="$o_ms" -v b="$best_r" 'BEGIN { print a / (b > 0 ? b : 1) }')" $(( o_peak / 1024 ))
  last_peak=$o_peak
}

compare .zip "$work/tree.zip" bsdtar_once "bsdtar -xf"
compare .tar.gz "$work/tree.tar.gz" bsdtar_once "bsdtar -xf"
compare .gz "$work/big.bin.gz" gunzip_once "gunzip -c >"
big_peak=$last_peak
read -r _ small_peak <<<"$(ours_once "$work/small.bin.gz")"
echo "peak memory of the .gz fallback: $(( small_peak / 1024 )) MiB for 64 MB, $(( big_peak / 1024 )) MiB for $gz_mb MB"
