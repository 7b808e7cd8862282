#!/usr/bin/env bash
# Processor time of the application left alone on its home page: started under
# Xvfb with a fresh home (onboarding done) and private temporary folders, warmed
# up, then its processor time over SECONDS, its own and that of the tools it ran,
# as a share of one CPU; on every CPU it may use, then pinned to two
# (taskset -c 0,1 unless BENCH_TWO_CPUS names two others). Goal: at most 0.3 % of one CPU.
# With SOUND_SERVER=1 a private PulseAudio server (a null output and a null input,
# in the run's own runtime folder) runs beside it, so the microphone watch has a
# server to ask; its processor time over the same window is printed too.
# Usage: [SOUND_SERVER=1] bench/idle/run.sh [SECONDS] [BUILD_DIR]
set -euo pipefail
seconds=${1:-60}
here=$(cd "$(dirname "$0")" && pwd)
build=${2:-$here/../../build/bench}
source "$here/../common.sh"
bench_build "$build" QueldaToolkit
app="$build/Sources/QueldaToolkit/QueldaToolkit"
warmup=15
ticks=$(getconf CLK_TCK)

work=$(mktemp -d /tmp/quelda-idle-bench.XXXXXX)
pids=()
cleanup() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

# Processor ticks of a process: its own (user + system), and its children's: those
# it waited for and those still running (a tool it keeps running, such as the
# sound server's listener; one that ends in between moves from the second sum to
# the first, so its ticks count once).
own() { awk '{ print $14 + $15 }' "/proc/$1/stat"; }
children() {
  local waited live
  waited=$(awk '{ print $16 + $17 }' "/proc/$1/stat")
  live=$(cat /proc/[0-9]*/stat 2>/dev/null | awk -v parent="$1" \
    '{ sub(/^.*\) /, ""); if ($2 == parent) sum += $12 + $13 } END { print sum + 0 }')
  echo $((waited + live))
}
rss() { awk '/^VmRSS/ { print $2 }' "/proc/$1/status"; }

# One run; the words before it (taskset and its CPUs) start the X server and the application.
measure() {
  local run=$work/run$((++runs))
  mkdir -p "$run/home/Library/Preferences" "$run/tmp" "$run/xdg"
  chmod 700 "$run/xdg"
  python3 - "$run/home/Library/Preferences/com.quelda.toolkit.plist" <<'PY'
import plistlib, sys
with open(sys.argv[1], "wb") as f:
    plistlib.dump({"onboarded": True}, f)
PY
  local server=""
  if [ "${SOUND_SERVER:-0}" = 1 ]; then
    HOME=$run/home XDG_RUNTIME_DIR=$run/xdg "$@" pulseaudio --daemonize=no --exit-idle-time=-1 -n \
      --load=module-native-protocol-unix --load=module-null-sink --load=module-null-source >/dev/null 2>&1 &
    server=$!
    pids+=($server)
    for _ in $(seq 50); do [ -S "$run/xdg/pulse/native" ] && break; sleep 0.1; done
    [ -S "$run/xdg/pulse/native" ] || { echo "the sound server did not start"; exit 1; }
  fi
  exec 3<> "$run/display"
  "$@" Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp >/dev/null 2>&1 &
  pids+=($!)
  local display=""
  for _ in $(seq 50); do display=$(head -n1 "$run/display" 2>/dev/null || true); [ -n "$display" ] && break; sleep 0.1; done
  [ -n "$display" ] || { echo "Xvfb did not start"; exit 1; }
  HOME=$run/home TMPDIR=$run/tmp XDG_RUNTIME_DIR=$run/xdg DISPLAY=:$display QT_QPA_PLATFORM=xcb "$@" "$app" >/dev/null 2>&1 &
  local pid=$!
  pids+=($pid)
  sleep "$warmup"
  local own0 children0 rss0 own1 children1 rss1
  local server0=0 server1=0
  own0=$(own "$pid"); children0=$(children "$pid"); rss0=$(rss "$pid")
  [ -z "$server" ] || server0=$(own "$server")
  sleep "$seconds"
  own1=$(own "$pid"); children1=$(children "$pid"); rss1=$(rss "$pid")
  [ -z "$server" ] || server1=$(own "$server")
  kill "$pid"
  [ -z "$server" ] || kill "$server"
  python3 - "$own0" "$own1" "$children0" "$children1" "$rss0" "$rss1" "$seconds" "$ticks" \
    "$server0" "$server1" "${server:+yes}" <<'PY'
import sys
o0, o1, c0, c1, r0, r1, seconds, ticks, s0, s1 = map(float, sys.argv[1:11])
share = lambda t: (t / ticks) / seconds * 100
server = f", sound server: {share(s1 - s0):.3f} %" if sys.argv[11] else ""
print(f"{share(o1 - o0):.3f} % of one CPU (tools it ran: {share(c1 - c0):.3f} %{server}), "
      f"RSS {r0 / 1024:.1f} → {r1 / 1024:.1f} MB over {seconds:.0f} s")
PY
}

runs=0
bench_heading "all CPUs (taskset -c $BENCH_CPUS)"
measure taskset -c "$BENCH_CPUS"
bench_heading "two CPUs (taskset -c $BENCH_TWO_CPUS)"
measure taskset -c "$BENCH_TWO_CPUS"
echo "goal: at most 0.3 % of one CPU"
