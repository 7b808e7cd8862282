#!/usr/bin/env bash
# The launcher's cold opening beside rofi's, whole process against whole process, on
# a private Xvfb screen of 1440 x 900, over the same COUNT (default 300) generated
# desktop entries with PNG icons (Latin and Chinese names, the registered
# categories): `QueldaToolkit --launchpad` from its exec until the launcher's
# full-screen window is mapped, against `rofi -show drun -show-icons` from its exec
# until its window is mapped. Runs are taken in turn (A B A B), RUNS pairs (default
# 8) on every CPU and pinned to two (taskset -c 0,1 unless BENCH_TWO_CPUS names two others): the median of the paired
# ratios with their range, each side's time, CPU time and peak memory. A start with
# "--launchpad" opens the launcher 0.6 s after the start-up step, as the start-up
# rules say; the goal leaves those 0.6 s out, so our time is also given without them.
# Then the list's deferred load, 4 s after a start without the argument, in a
# process of the launcher alone: the longest time the main thread stays away from
# its event loop from that load's start until its last icon (ROUNDS processes,
# default 5, on every CPU and on two).
# Usage: bench/launcher/run.sh [BUILD_DIR]
set -euo pipefail
count=${COUNT:-300}
runs=${RUNS:-8}
rounds=${ROUNDS:-5}
here=$(cd "$(dirname "$0")" && pwd)
build=${1:-$here/../../build/bench}
for tool in rofi Xvfb taskset /usr/bin/time; do
  command -v "$tool" >/dev/null || { echo "missing: $tool (scripts/setup installs it)"; exit 1; }
done
source "$here/../common.sh"
bench_build "$build" bench_launcher
bench_build "$build" QueldaToolkit
app=$build/Sources/QueldaToolkit/QueldaToolkit
bench=$build/bench/launcher/bench_launcher

work=$(mktemp -d /tmp/quelda-launcher-bench.XXXXXX)
xvfb=""
cleanup() { [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null; rm -rf "$work"; }
trap cleanup EXIT
export LC_ALL=C.UTF-8 LANG=C.UTF-8
QT_QPA_PLATFORM=offscreen "$bench" generate "$work" "$count"
echo "set: $count desktop entries, $(du -sh "$work/xdg" | cut -f1) and $(du -sh "$work/icons" | cut -f1) of icons"

exec 3<> "$work/displayfd"
Xvfb -displayfd 3 -screen 0 1440x900x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
for _ in $(seq 50); do [ -s "$work/displayfd" ] && break; sleep 0.1; done
exec 3>&-

# Both sides see the same entries and folders: a home of their own (onboarding
# done, so our start shows what a user's does), the generated entries as the
# user's, the machine's data folders for icon themes.
mkdir -p "$work/home/Library/Preferences" "$work/runtime" "$work/tmp"
chmod 700 "$work/runtime"
python3 - "$work/home/Library/Preferences/com.quelda.toolkit.plist" <<'PY'
import plistlib, sys
with open(sys.argv[1], "wb") as f:
    plistlib.dump({"onboarded": True}, f)
PY
export DISPLAY=":$(head -n1 "$work/displayfd")" HOME="$work/home" XDG_RUNTIME_DIR="$work/runtime" TMPDIR="$work/tmp"
export XDG_DATA_HOME="$work/xdg" XDG_DATA_DIRS=/usr/local/share:/usr/share
export XDG_CONFIG_HOME="$work/home/.config" XDG_CACHE_HOME="$work/home/.cache" QT_QPA_PLATFORM=xcb

python3 - "$here/.." "$app" "$bench" "$runs" <<'PY'
import statistics, subprocess, sys
sys.path.insert(0, sys.argv[1])
from wholeprocess import Figures, all_cpus, load_average, paired, paired_line, shapes
app, bench, runs = sys.argv[2], sys.argv[3], int(sys.argv[4])
delay = 0.6  # the start-up rule's wait after a start with "--launchpad"

def until(side):
    """Before a run: a watcher of the X server, which notes when the side's window
    is mapped (ours: the full-screen launcher; rofi: its window)."""
    def arm():
        watcher = subprocess.Popen([bench, "watch", "full" if side == "a" else "any"], stdout=subprocess.PIPE,
                                   text=True)
        if watcher.stdout.readline().strip() != "ready":
            raise SystemExit("the window watcher did not start")
        def wait():
            line = watcher.stdout.readline()
            watcher.wait()
            if not line:
                raise SystemExit(f"{'ours' if side == 'a' else 'rofi'}: no window was mapped within 60 s")
            return float(line)
        return wait
    return arm

def ms(values):
    low, high = min(values) * 1000, max(values) * 1000
    return f"{low:.0f}–{high:.0f}"

for cpus, label in shapes():
    print(f"== {label}, {load_average()}")
    ours, rofi = paired([app, "--launchpad"], ["rofi", "-show", "drun", "-show-icons"], cpus, runs, until=until)
    print(f"cold opening: ours {ms(ours.wall)} ms, rofi {ms(rofi.wall)} ms")
    print(paired_line(ours, rofi, "rofi"))
    less = [(o - delay) / r for o, r in zip(ours.wall, rofi.wall)]
    print(f"ours less the {delay * 1000:.0f} ms wait over rofi: {statistics.median(less):.2f} "
          f"({Figures.span(less)}); ours {ms([o - delay for o in ours.wall])} ms; goal at most 1.50")
    print(f"   {load_average()}")
PY

echo "== the deferred load, $count applications"
for cpus in all two; do
  echo "-- $cpus CPUs, load average $(cut -d' ' -f1-3 /proc/loadavg)"
  for _ in $(seq "$rounds"); do
    if [ "$cpus" = all ]; then taskset -c "$BENCH_CPUS" "$bench" deferred; else taskset -c "$BENCH_TWO_CPUS" "$bench" deferred; fi
  done
done
