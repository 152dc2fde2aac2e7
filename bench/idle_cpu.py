#!/usr/bin/python3
"""The program at rest: its CPU time over a minute with nothing to do, in the demonstration (the device
simulator as a network box on 127.0.0.1:10001, the main window on its first page, the chart) and offline.

  idle_cpu.py PROGRAM [--peer PROGRAM] [--rounds N] [--seconds N]

Needs a display (run it under xvfb-run -a). As root it runs in a network of its own, where port 10001 is its
own whatever else runs beside it; else it waits for the machine's port. Prints one line per run: the CPU time
(user and system) the process used over the window, as a share of one core, after the time its main window
took to come. The goal is 1 % at most. With a peer (the same program built from another tree) the two take
turns, demonstration and offline each, for the rounds asked; the end gives each one's best share per run kind.
"""
import argparse
import os
import select
import subprocess
import sys
import tempfile
import time

TOP = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(TOP, "tests", "support"))
from ownnet import own_loopback, private_runtime_folder  # noqa: E402
DEMO = os.path.join(TOP, "scripts", "demo.sh")
TICKS = os.sysconf("SC_CLK_TCK")
SETTLE_SECONDS = 5   # after the main window: the pages' first drawing and the instrument's first polls


def cpu_seconds(pid):
    """User plus system time of the process so far."""
    with open("/proc/%d/stat" % pid) as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / TICKS


def wait_line(proc, wanted, seconds, seen):
    """Reads the program's lines into seen until one holds wanted; False when it never came."""
    end = time.time() + seconds
    pending = b""
    while time.time() < end:
        ready, _, _ = select.select([proc.stdout], [], [], 0.5)
        if not ready:
            continue
        chunk = os.read(proc.stdout.fileno(), 65536)
        if not chunk:
            return False
        pending += chunk
        *lines, pending = pending.split(b"\n")
        seen.extend(line.decode("utf-8", "replace") for line in lines)
        if any(wanted in line for line in seen):
            return True
    return False


def simulator_pid(seen):
    """The simulator's process, as the demonstration script names it."""
    for line in seen:
        if line.startswith("Simulator listening") and "(process " in line:
            return int(line.split("(process ")[1].rstrip(")."))
    return None


def drain(proc):
    """Reads what the program writes, so that it never blocks on a full pipe."""
    while select.select([proc.stdout], [], [], 0)[0]:
        if not os.read(proc.stdout.fileno(), 65536):
            return


def program_pid(proc, name):
    """The process named name: proc itself or, for the demonstration script, its child."""
    if os.path.basename(proc.args[0]) == name:
        return proc.pid
    with open("/proc/%d/task/%d/children" % (proc.pid, proc.pid)) as f:
        for child in f.read().split():
            with open("/proc/%s/comm" % child) as comm:
                if comm.read().strip() == name[:15]:
                    return int(child)
    return None


def measure(label, command, ready_line, seconds):
    name = os.path.basename(command[-1] if command[0] == DEMO else command[0])
    with tempfile.TemporaryDirectory() as home:
        env = dict(os.environ, HOME=home)
        for var in ("XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME"):
            env.pop(var, None)
        # An instance lock of its own: another run of the program on the machine would otherwise make this one
        # the second instance, which waits behind a message box.
        env["XDG_RUNTIME_DIR"] = private_runtime_folder(home)
        proc = subprocess.Popen(command, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, env=env)
        seen = []
        began = time.time()
        try:
            if not wait_line(proc, ready_line, 120, seen):
                print("%-14s the program did not reach %r" % (label, ready_line))
                return None
            print("%-14s main window after %.1f s" % (label, time.time() - began), flush=True)
            pid = program_pid(proc, name)
            end = time.time() + SETTLE_SECONDS
            while time.time() < end:
                drain(proc)
                time.sleep(0.2)
            start_cpu, start = cpu_seconds(pid), time.time()
            while time.time() < start + seconds:
                drain(proc)
                time.sleep(0.5)
            used, wall = cpu_seconds(pid) - start_cpu, time.time() - start
            share = 100.0 * used / wall
            print("%-14s %6.2f s CPU in %5.1f s: %5.2f %% of one core" % (label, used, wall, share), flush=True)
            return share
        finally:
            pid = program_pid(proc, name)
            if pid:
                os.kill(pid, 15)
            try:
                proc.wait(30)
            except subprocess.TimeoutExpired:
                proc.kill()
                proc.wait()
            sim = simulator_pid(seen)
            if sim and os.path.exists("/proc/%d" % sim):
                os.kill(sim, 15)


def load():
    with open("/proc/loadavg") as f:
        return " ".join(f.read().split()[:3])


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("program")
    ap.add_argument("--peer", help="a second program measured in turn with the first")
    ap.add_argument("--rounds", type=int, default=1)
    ap.add_argument("--seconds", type=float, default=60)
    args = ap.parse_args()
    if not os.environ.get("DISPLAY"):
        sys.exit("no display: run it under xvfb-run -a")
    programs = [os.path.abspath(p) for p in [args.program] + ([args.peer] if args.peer else [])]
    own_loopback()
    best = {}
    complete = True
    for round_number in range(1, args.rounds + 1):
        for program in programs:
            print("round %d: %s (load %s)" % (round_number, program, load()), flush=True)
            demo = measure("demonstration", [DEMO, program], "TovSearchFrame: COMPLETED", args.seconds)
            offline = measure("offline", [program, "/OFFLINE"], "MainFrame: page Batch", args.seconds)
            for kind, share in (("demonstration", demo), ("offline", offline)):
                if share is None:
                    complete = False
                else:
                    best[program, kind] = min(share, best.get((program, kind), share))
    if len(programs) > 1 or args.rounds > 1:
        for program in programs:
            print("best of %d: %s: demonstration %s %%, offline %s %%" % (
                args.rounds, program,
                *("%.2f" % best[program, k] if (program, k) in best else "-" for k in ("demonstration", "offline"))))
    return 0 if complete else 1


if __name__ == "__main__":
    sys.exit(main())
