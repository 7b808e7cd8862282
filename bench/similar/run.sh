#!/bin/sh
# Compares our similar-image folder scan at "非常相似" (threshold 0.45) with
# findimagedupes at 90 % on generated photo-like JPEGs (warm cache), and scores
# both against the generator's truth: the share of same-picture pairs found in one
# group (recall) and the groups that join different pictures (false groups).
# FILES, WIDTH and HEIGHT size the set; the defaults are the README's run.
#   bench/similar/run.sh [BUILD_DIR]
set -eu
BUILD=${1:-build/bench}
FILES=${FILES:-2000}
WIDTH=${WIDTH:-3000}
HEIGHT=${HEIGHT:-2000}
BIN="$BUILD/bench/similar/bench_similar"
[ -x "$BIN" ] || { echo "build the target bench_similar first ($BIN)"; exit 1; }
command -v findimagedupes >/dev/null || { echo "findimagedupes is missing (scripts/setup installs it)"; exit 1; }
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT

"$BIN" generate "$WORK" "$FILES" 1 "$WIDTH" "$HEIGHT" 2>/dev/null
echo "set: $FILES pictures of $WIDTH x $HEIGHT, $(du -sh "$WORK/photos" | cut -f1)"
find "$WORK/photos" -type f -exec cat {} + >/dev/null

now() { date +%s%N; }
t0=$(now); "$BIN" scan "$WORK/photos" 0.45 >"$WORK/ours.txt" 2>/dev/null; t1=$(now)
ours=$(( (t1 - t0) / 1000000 ))
t0=$(now); findimagedupes -R -q -t 90% "$WORK/photos" >"$WORK/findimagedupes.txt" 2>/dev/null || true; t1=$(now)
theirs=$(( (t1 - t0) / 1000000 ))

printf '%-15s %9s ms   ' ours "$ours"; "$BIN" score "$WORK/truth.txt" "$WORK/ours.txt" 2>/dev/null
printf '%-15s %9s ms   ' findimagedupes "$theirs"; "$BIN" score "$WORK/truth.txt" "$WORK/findimagedupes.txt" 2>/dev/null
awk -v o="$ours" -v t="$theirs" 'BEGIN { printf "ours / findimagedupes: %.3f\n", o / t }'
