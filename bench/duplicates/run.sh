#!/bin/sh
# Compares our duplicate scanner with jdupes, fdupes and rmlint on a generated tree
# (warm cache). FILES and MAXBYTES size the tree; the defaults keep the run under a
# minute. The larger run of the README: FILES=30000 MAXBYTES=20000000.
#   bench/duplicates/run.sh [BUILD_DIR]
set -eu
BUILD=${1:-build/bench}
FILES=${FILES:-3000}
MAXBYTES=${MAXBYTES:-1000000}
RUNS=${RUNS:-3}
BIN="$BUILD/bench/duplicates/bench_duplicates"
[ -x "$BIN" ] || { echo "build the target bench_duplicates first ($BIN)"; exit 1; }
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
TREE="$WORK/tree"

"$BIN" generate "$TREE" "$FILES" "$MAXBYTES"
echo "tree: $FILES files, $(du -sh "$TREE" | cut -f1)"
# Warm the cache once so every tool reads from memory.
find "$TREE" -type f -exec cat {} + >/dev/null

now() { date +%s%N; }
# best of RUNS wall times in milliseconds
best() {
  b=""
  for _ in $(seq "$RUNS"); do
    t0=$(now); "$@" >"$WORK/out" 2>/dev/null || true; t1=$(now)
    ms=$(( (t1 - t0) / 1000000 ))
    if [ -z "$b" ] || [ "$ms" -lt "$b" ]; then b=$ms; fi
  done
  echo "$b"
}

ours=$(best "$BIN" scan "$TREE" 1)
"$BIN" scan "$TREE" 1 >"$WORK/ours.txt" 2>/dev/null
jd=$(best jdupes -r -q "$TREE")
jdupes -r -q "$TREE" >"$WORK/jdupes.txt"
fd=$(best fdupes -r -q "$TREE")
# rmlint replaces its output file by renaming; never point it at /dev/null.
rl=$(best rmlint -T df -o fdupes:"$WORK/rmlint.out" "$TREE")

"$BIN" canon "$WORK/ours.txt" >"$WORK/ours.canon"
"$BIN" canon "$WORK/jdupes.txt" >"$WORK/jdupes.canon"
if cmp -s "$WORK/ours.canon" "$WORK/jdupes.canon"; then
  echo "groups: equal to jdupes ($(wc -l <"$WORK/ours.canon") groups)"
  same=1
else
  echo "groups: DIFFERENT from jdupes"; diff "$WORK/ours.canon" "$WORK/jdupes.canon" | head -20
  same=0
fi

fastest=$jd
for t in $fd $rl; do [ "$t" -lt "$fastest" ] && fastest=$t; done
printf '%-8s %8s ms\n' ours "$ours" jdupes "$jd" fdupes "$fd" rmlint "$rl"
awk -v o="$ours" -v f="$fastest" -v j="$jd" -v d="$fd" -v r="$rl" 'BEGIN {
  printf "ours / fastest other: %.2f   (vs jdupes %.2f, fdupes %.2f, rmlint %.2f)\n", o/f, o/j, o/d, o/r }'
[ "$same" = 1 ]
