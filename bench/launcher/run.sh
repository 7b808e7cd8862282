#!/usr/bin/env bash
# The launcher's second opening against `rofi -show drun`, on a private Xvfb screen
# of 1440 x 900: 300 generated bundles (binary and XML Info.plists, ICNS icons,
# Latin and Chinese names) for us, the same names as 300 desktop entries with icons
# for rofi. Each run prints the lone reload, our second opening (show() with its
# reload, to the first frame drawn) and rofi's (start to mapped window), in ms.
# COUNT (default 300) and RUNS (default 5) size it.
# Usage: bench/launcher/run.sh [BUILD_DIR]
set -euo pipefail
count=${COUNT:-300}
runs=${RUNS:-5}
here=$(cd "$(dirname "$0")" && pwd)
top=$(cd "$here/../.." && pwd)
build=${1:-$top/build/bench}
command -v rofi >/dev/null || { echo "rofi is missing (scripts/setup installs it)"; exit 1; }
command -v Xvfb >/dev/null || { echo "Xvfb is missing (scripts/setup installs it)"; exit 1; }
cmake -S "$top" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DQUELDA_TESTS=OFF -DQUELDA_BENCH=ON >/dev/null
cmake --build "$build" --target bench_launcher -j4 >/dev/null
bench=$build/bench/launcher/bench_launcher

work=$(mktemp -d /tmp/quelda-launcher-bench.XXXXXX)
xvfb=""
cleanup() { [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null; rm -rf "$work"; }
trap cleanup EXIT
export LC_ALL=C.UTF-8 LANG=C.UTF-8
QT_QPA_PLATFORM=offscreen "$bench" generate "$work" "$count"
echo "set: $count bundles, $(du -sh "$work/root" | cut -f1)"

exec 3<> "$work/displayfd"
Xvfb -displayfd 3 -screen 0 1440x900x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
for _ in $(seq 50); do [ -s "$work/displayfd" ] && break; sleep 0.1; done
display=":$(head -n1 "$work/displayfd")"
exec 3>&-

mkdir -p "$work/runtime" "$work/tmp"
chmod 700 "$work/runtime"
DISPLAY=$display HOME="$work/home" QUELDA_SYSTEM_ROOT="$work/root" XDG_RUNTIME_DIR="$work/runtime" TMPDIR="$work/tmp" \
  QT_QPA_PLATFORM=xcb "$bench" run "$work" "$runs"
