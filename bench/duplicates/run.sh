#!/bin/sh
# Our duplicate scanner beside jdupes (also with -Q, which trusts the hash as we do),
# fdupes and rmlint, each run as a whole process on a warm cache: wall time, processor
# time and peak memory, on all cores and pinned to two (taskset -c 0,1). The groups
# of every tool are checked equal to ours over the files our skip rules leave.
#   bench/duplicates/run.sh [BUILD_DIR] [FOLDER]
# Without FOLDER a tree is generated: FILES files of 1 KB to MAXBYTES (defaults 3,000
# and 1,000,000; the larger runs: FILES=100000 MAXBYTES=200000 writes about 3.6 GB,
# FILES=1000000 MAXBYTES=4000 about 2.4 GB). PEERS picks the other tools, RUNS the
# repetitions, CPUS the processor sets ("all" for no pinning).
set -eu
BUILD=${1:-build/bench}
FOLDER=${2:-}
FILES=${FILES:-3000}
MAXBYTES=${MAXBYTES:-1000000}
RUNS=${RUNS:-3}
PEERS=${PEERS:-jdupes jdupes-Q fdupes rmlint}
CPUS=${CPUS:-all 0,1}
BIN="$BUILD/bench/duplicates/bench_duplicates"
[ -x "$BIN" ] || { echo "build the target bench_duplicates first ($BIN)"; exit 1; }
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT

if [ -n "$FOLDER" ]; then
  TREE=$FOLDER
  echo "tree: $TREE, $(find "$TREE" -type f | wc -l) files"
else
  TREE="$WORK/tree"
  "$BIN" generate "$TREE" "$FILES" "$MAXBYTES"
  echo "tree: $FILES generated files, $(du -sh "$TREE" | cut -f1)"
fi
# Warm the cache once so every tool reads from memory.
find "$TREE" -type f -print0 | xargs -0 cat >/dev/null 2>&1 || true
echo "load average: $(cut -d' ' -f1-3 /proc/loadavg)"

command_of() {
  case $1 in
    ours) echo "$BIN scan $TREE 1" ;;
    jdupes) echo "jdupes -r -q $TREE" ;;
    jdupes-Q) echo "jdupes -r -q -Q $TREE" ;;
    fdupes) echo "fdupes -r -q $TREE" ;;
    # rmlint replaces its output file by renaming; never point it at /dev/null.
    rmlint) echo "rmlint -T df -o fdupes:$WORK/rmlint.out $TREE" ;;
  esac
}

# One run: "wall cpu peak_kib" of the whole process, its groups left in $WORK/<tool>.txt.
measure() {
  tool=$1 cpus=$2
  pin=""
  [ "$cpus" = all ] || pin="taskset -c $cpus"
  # shellcheck disable=SC2046
  /usr/bin/time -f "%e %U %S %M" -o "$WORK/time" $pin $(command_of "$tool") >"$WORK/$tool.txt" 2>/dev/null || true
  [ "$tool" = rmlint ] && cp "$WORK/rmlint.out" "$WORK/rmlint.txt"
  awk '{ printf "%s %.2f %d\n", $1, $2 + $3, $4 }' "$WORK/time"
}

"$BIN" considered "$TREE" 1 >"$WORK/considered"
ok=1
for cpus in $CPUS; do
  echo
  echo "processors: $cpus   (wall s, processor s, peak MiB; range of $RUNS runs)"
  for tool in ours $PEERS; do
    : >"$WORK/runs"
    for _ in $(seq "$RUNS"); do measure "$tool" "$cpus" >>"$WORK/runs"; done
    sort -n "$WORK/runs" | awk -v t="$tool" '
      { w[NR] = $1; c[NR] = $2; m[NR] = $3 }
      END {
        cmin = cmax = c[1]; mmax = m[1]
        for (i = 2; i <= NR; i++) { if (c[i] < cmin) cmin = c[i]; if (c[i] > cmax) cmax = c[i]; if (m[i] > mmax) mmax = m[i] }
        printf "%-9s wall %6.2f–%-6.2f cpu %6.2f–%-6.2f peak %5.0f MiB\n", t, w[1], w[NR], cmin, cmax, mmax / 1024
        printf "%s %s %s\n", t, w[1], mmax >> best
      }' best="$WORK/best.$cpus"
    if [ "$cpus" = "$(echo "$CPUS" | cut -d' ' -f1)" ]; then
      "$BIN" canon "$WORK/$tool.txt" "$WORK/considered" >"$WORK/$tool.canon"
      if [ "$tool" != ours ]; then
        if cmp -s "$WORK/ours.canon" "$WORK/$tool.canon"; then
          echo "          groups equal to ours ($(wc -l <"$WORK/ours.canon") groups)"
        else
          echo "          groups DIFFERENT from ours:"; diff "$WORK/ours.canon" "$WORK/$tool.canon" | head -10
          ok=0
        fi
      fi
    fi
  done
  awk '{ w[$1] = $2; m[$1] = $3 }
    END {
      split("jdupes jdupes-Q", peers, " ")
      for (i = 1; i <= 2; i++) { p = peers[i]; if (!(p in w) || w[p] == 0) continue
        printf "ours / %-8s wall (best of each) %.2f, peak memory %.2f\n", p, w["ours"] / w[p], m["ours"] / m[p] }
    }' "$WORK/best.$cpus"
done
echo "load average: $(cut -d' ' -f1-3 /proc/loadavg)"
[ "$ok" = 1 ]
