"""Whole-process figures for the benchmarks that set one of our programs beside
another tool: each command runs as a process of its own, pinned to the CPUs
asked for, and is measured by the kernel's accounting of that process and its
children (wall time, processor time, peak resident memory). The first run warms
the caches and is not counted; the others give a range, as the machine these
figures come from is shared.

`measure` runs one command again and again; `paired` runs two commands in turn
(A B A B …), so a change in the machine's load falls on both sides alike, and
gives the median of the paired ratios with their range."""
import os
import signal
import statistics
import subprocess
import tempfile
import threading
import time


def all_cpus():
    """The taskset list of every processor of the machine, whatever this process
    was pinned to, or the set BENCH_CPUS names (common.sh exports both sets)."""
    return os.environ.get("BENCH_CPUS") or f"0-{os.cpu_count() - 1}"


def two_cpus():
    """The taskset list of the two-processor shape: BENCH_TWO_CPUS, or 0,1."""
    return os.environ.get("BENCH_TWO_CPUS") or "0,1"


def cpu_count(cpus):
    """How many processors a taskset list names."""
    count = 0
    for part in cpus.split(","):
        low, _, high = part.partition("-")
        count += int(high or low) - int(low) + 1
    return count


def shapes():
    """The two machine shapes every figure is given for: (taskset list, label)."""
    return [(all_cpus(), f"all {cpu_count(all_cpus())} cores ({all_cpus()})"), (two_cpus(), f"2 cores ({two_cpus()})")]


class Figures:
    def __init__(self):
        self.wall, self.cpu, self.peak_kib, self.out = [], [], 0, b""
        # What the `after` hook of `paired` returned for each counted run.
        self.results = []

    @staticmethod
    def span(values):
        low, high = f"{min(values):.2f}", f"{max(values):.2f}"
        return low if low == high else f"{low}–{high}"

    def text(self):
        return f"{self.span(self.wall)} s wall, {self.span(self.cpu)} s CPU, {self.peak_kib / 1024:.0f} MiB"


def _descendants(pid):
    """Every live process below pid, through the kernel's lists of children."""
    found, queue = [], [pid]
    while queue:
        parent = queue.pop()
        try:
            tasks = os.listdir(f"/proc/{parent}/task")
        except OSError:
            continue
        for tid in tasks:
            try:
                with open(f"/proc/{parent}/task/{tid}/children") as f:
                    kids = [int(k) for k in f.read().split()]
            except OSError:
                continue
            found += kids
            queue += kids
    return found


def _resident_kib(pid):
    try:
        with open(f"/proc/{pid}/status") as f:
            for line in f:
                if line.startswith("VmRSS:"):
                    return int(line.split()[1])
    except OSError:
        pass
    return 0


class _TreeSampler:
    """The largest sum of resident memory of every process below a pid, sampled
    every few milliseconds while it runs: a program and the tool it started are
    alive at once, so their memory adds up, which the kernel's per-process peaks
    do not show. A peak shorter than the interval can be missed; the caller
    takes the largest single process's peak too."""

    def __init__(self, pid, interval=0.004):
        self.pid, self.interval, self.peak_kib = pid, interval, 0
        self._stop = threading.Event()
        self._thread = threading.Thread(target=self._run, daemon=True)
        self._thread.start()

    def _run(self):
        while not self._stop.is_set():
            total = sum(_resident_kib(p) for p in _descendants(self.pid))
            self.peak_kib = max(self.peak_kib, total)
            self._stop.wait(self.interval)

    def stop(self):
        self._stop.set()
        self._thread.join()
        return self.peak_kib


def _run_once(cmd, cpus, note, until=None):
    """One run of cmd on the CPUs given: (wall s, CPU s, peak KiB, stdout). The
    CPU time and the largest single process's peak come from the kernel's
    accounting of the whole tree through GNU time, whose child starts small (a
    child of this Python process would count Python's own pages, which it holds
    until it runs the tool); the tree's summed peak from sampling it.

    With `until` (a callable returning a callable), the run ends at a moment the
    program reaches rather than at its exit, for programs that stay up (a window
    that opens): until() is called before the start and the callable it returns
    after it; that one waits for the moment and returns its time.monotonic()
    value, the wall time ends there and the process tree is terminated."""
    wait = until() if until else None
    start = time.monotonic()
    child = subprocess.Popen(["/usr/bin/time", "-f", "%M", "-o", note.name, "taskset", "-c", cpus] + cmd,
                             stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
    sampler = _TreeSampler(child.pid)
    if wait:
        reached = wait()
        tree_kib = sampler.stop()
        for pid in _descendants(child.pid):
            try:
                os.kill(pid, signal.SIGTERM)
            except OSError:
                pass
    out = child.stdout.read()
    _, status, usage = os.wait4(child.pid, 0)
    took = time.monotonic() - start
    if wait:
        took = reached - start
    else:
        tree_kib = sampler.stop()
    child.stdout.close()
    if not wait and os.waitstatus_to_exitcode(status) != 0:
        raise SystemExit(f"{cmd[0]} failed: {os.waitstatus_to_exitcode(status)}")
    note.seek(0)
    single_kib = int(note.read().split()[-1])
    return took, usage.ru_utime + usage.ru_stime, max(single_kib, tree_kib), out


def measure(cmd, cpus, runs=5):
    """Runs cmd runs + 1 times on the CPUs given (a taskset list); keeps the
    standard output of the last run. The peak is that of the whole process tree."""
    figures = Figures()
    with tempfile.NamedTemporaryFile(mode="r") as note:
        for i in range(runs + 1):
            took, cpu, peak, out = _run_once(cmd, cpus, note)
            if i == 0:
                continue
            figures.wall.append(took)
            figures.cpu.append(cpu)
            figures.peak_kib = max(figures.peak_kib, peak)
            figures.out = out
    return figures


def paired(a, b, cpus, runs=5, after=None, until=None):
    """Runs the commands a and b in turn, A B A B, runs + 1 times each on the CPUs
    given; the first pair warms the caches and is not counted. after(side, out),
    when given, is called after every run outside the timing with "a" or "b" and
    the run's standard output: it checks and removes what the run wrote, and what
    it returns is kept in that side's `results`. until(side), when given, returns
    the `until` of `_run_once` for that side's runs. Returns the two sides' Figures."""
    sides = {"a": (a, Figures()), "b": (b, Figures())}
    with tempfile.NamedTemporaryFile(mode="r") as note:
        for i in range(runs + 1):
            for side, (cmd, figures) in sides.items():
                took, cpu, peak, out = _run_once(cmd, cpus, note, until(side) if until else None)
                result = after(side, out) if after else None
                if i == 0:
                    continue
                figures.wall.append(took)
                figures.cpu.append(cpu)
                figures.peak_kib = max(figures.peak_kib, peak)
                figures.out = out
                figures.results.append(result)
    return sides["a"][1], sides["b"][1]


def paired_line(ours, other, name):
    """Ours over the other tool from runs taken in turn: the median of the paired
    ratios with their range, for wall and CPU time, and the peaks' ratio."""
    def ratios(x, y):
        values = [p / max(q, 1e-9) for p, q in zip(x, y)]
        return f"{statistics.median(values):.2f} ({Figures.span(values)})"
    return (f"ours/{name} over {len(ours.wall)} pairs: wall {ratios(ours.wall, other.wall)}, "
            f"CPU {ratios(ours.cpu, other.cpu)}, memory {ours.peak_kib / 1024:.0f} against "
            f"{other.peak_kib / 1024:.0f} MiB ({ours.peak_kib / max(1, other.peak_kib):.2f})")


def ratio_line(ours, other, name):
    """Ours over the other tool, best run against best run and worst against worst."""
    best = min(ours.wall) / min(other.wall)
    worst = max(ours.wall) / max(other.wall)
    cpu = min(ours.cpu) / min(other.cpu)
    return (f"ours/{name}: wall {Figures.span((best, worst))}, CPU {cpu:.2f}, "
            f"memory {ours.peak_kib / max(1, other.peak_kib):.2f}")


def load_average():
    return "load average " + " ".join(open("/proc/loadavg").read().split()[:3])
