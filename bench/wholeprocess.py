"""Whole-process figures for the benchmarks that set one of our programs beside
another tool: each command runs as a process of its own, pinned to the CPUs
asked for, and is measured by the kernel's accounting of that process and its
children (wall time, processor time, peak resident memory). The first run warms
the caches and is not counted; the others give a range, as the machine these
figures come from is shared."""
import os
import subprocess
import tempfile
import time


def all_cpus():
    """The taskset list of every processor of the machine, whatever this process
    was pinned to."""
    return f"0-{os.cpu_count() - 1}"


class Figures:
    def __init__(self):
        self.wall, self.cpu, self.peak_kib, self.out = [], [], 0, b""

    @staticmethod
    def span(values):
        low, high = f"{min(values):.2f}", f"{max(values):.2f}"
        return low if low == high else f"{low}–{high}"

    def text(self):
        return f"{self.span(self.wall)} s wall, {self.span(self.cpu)} s CPU, {self.peak_kib / 1024:.0f} MiB"


def measure(cmd, cpus, runs=5):
    """Runs cmd runs + 1 times on the CPUs given (a taskset list); keeps the
    standard output of the last run. The peak comes from GNU time, whose child
    starts small: a child of this Python process would count Python's own pages,
    which it holds until it runs the tool."""
    figures = Figures()
    with tempfile.NamedTemporaryFile(mode="r") as note:
        for i in range(runs + 1):
            start = time.monotonic()
            child = subprocess.Popen(["/usr/bin/time", "-f", "%M", "-o", note.name, "taskset", "-c", cpus] + cmd,
                                     stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
            out = child.stdout.read()
            _, status, usage = os.wait4(child.pid, 0)
            took = time.monotonic() - start
            child.stdout.close()
            if os.waitstatus_to_exitcode(status) != 0:
                raise SystemExit(f"{cmd[0]} failed: {os.waitstatus_to_exitcode(status)}")
            if i == 0:
                continue
            figures.wall.append(took)
            figures.cpu.append(usage.ru_utime + usage.ru_stime)
            note.seek(0)
            figures.peak_kib = max(figures.peak_kib, int(note.read().split()[-1]))
            figures.out = out
    return figures


def ratio_line(ours, other, name):
    """Ours over the other tool, best run against best run and worst against worst."""
    best = min(ours.wall) / min(other.wall)
    worst = max(ours.wall) / max(other.wall)
    cpu = min(ours.cpu) / min(other.cpu)
    return (f"ours/{name}: wall {Figures.span((best, worst))}, CPU {cpu:.2f}, "
            f"memory {ours.peak_kib / max(1, other.peak_kib):.2f}")


def load_average():
    return "load average " + " ".join(open("/proc/loadavg").read().split()[:3])
