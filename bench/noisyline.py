#!/usr/bin/python3
"""The program against the demonstration's instrument over a noisy line, for as long as asked: the simulator
serves the instrument as a network box behind a relay on 127.0.0.1:10001 that replaces a share of the bytes
in each direction with other bytes, and the program (under Xvfb, in a network of its own) asks a saturation
pulse every few seconds through its HTTP server. At the end it reads the pulse records the program kept in
its autosave file and says what a user would see of the line: duplicate measure numbers, gaps between them,
and the device's losses, read from the simulator's log: each return of a lost device asks its identity ("T")
again, and a lost one is looked for ("V").

  noisyline.py PROGRAM SECONDS [--rate 0.02] [--seed 1] [--every 6]

Prints one line "RESULT pulses=N duplicates=[...] gaps=[...] lost=N found=N replaced=N/M" and the details.
"""
import argparse
import os
import random
import re
import selectors
import socket
import subprocess
import sys
import tempfile
import threading
import time

TOP = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(TOP, "tests", "support"))
from ownnet import end_with_parent, own_loopback, private_runtime_folder  # noqa: E402

BOX_PORT = 10001
SIM_PORT = 10011
HTTP = ("127.0.0.1", 3803)


class Relay(threading.Thread):
    """Hands every byte between the program and the simulator on, a share of them replaced by another."""

    def __init__(self, rate, seed):
        super().__init__(daemon=True)
        self.rate, self.random = rate, random.Random(seed)
        self.carried = self.replaced = 0
        self.listener = socket.create_server(("127.0.0.1", BOX_PORT))

    def noisy(self, data):
        out = bytearray(data)
        for k in range(len(out)):
            self.carried += 1
            if self.random.random() < self.rate:
                out[k] = (out[k] + self.random.randrange(1, 256)) & 0xFF
                self.replaced += 1
        return bytes(out)

    def run(self):
        sel = selectors.DefaultSelector()
        sel.register(self.listener, selectors.EVENT_READ, None)
        while True:
            for key, _ in sel.select():
                if key.data is None:
                    program, _ = self.listener.accept()
                    sim = socket.create_connection(("127.0.0.1", SIM_PORT))
                    sel.register(program, selectors.EVENT_READ, sim)
                    sel.register(sim, selectors.EVENT_READ, program)
                    continue
                try:
                    data = key.fileobj.recv(4096)
                except OSError:
                    data = b""
                if not data:
                    for s in (key.fileobj, key.data):
                        try:
                            sel.unregister(s)
                        except (KeyError, ValueError):
                            pass
                        s.close()
                    continue
                key.data.sendall(self.noisy(data))


def exec_line(line):
    body = line.encode()
    request = (b"POST /rest/exec HTTP/1.1\r\nHost: 127.0.0.1:3803\r\nContent-Length: %d\r\n\r\n" % len(body)) + body
    try:
        with socket.create_connection(HTTP, timeout=5) as s:
            s.sendall(request)
            return s.recv(4096).split(b"\r\n", 1)[0].decode(errors="replace")
    except OSError as e:
        return str(e)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("program")
    parser.add_argument("seconds", type=float)
    parser.add_argument("--rate", type=float, default=0.02)
    parser.add_argument("--seed", type=int, default=1)
    parser.add_argument("--every", type=float, default=6.0)
    args = parser.parse_args()
    own_loopback()
    end_with_parent()
    work = tempfile.mkdtemp(prefix="noisyline-")
    env = dict(os.environ, HOME=work, XDG_CONFIG_HOME=os.path.join(work, ".config"),
               XDG_RUNTIME_DIR=private_runtime_folder(work))
    sim_log = open(os.path.join(work, "sim.log"), "w")
    sim = subprocess.Popen([sys.executable, os.path.join(TOP, "tests", "sim", "tovsim.py"), "--tcp", str(SIM_PORT),
                            "--script", os.path.join(TOP, "scripts", "demo-instruments.json")],
                           stdout=sim_log, stderr=subprocess.STDOUT)
    while "READY" not in open(sim_log.name).read():
        time.sleep(0.1)
    relay = Relay(args.rate, args.seed)
    relay.start()
    out = open(os.path.join(work, "program.out"), "w")
    program = subprocess.Popen(["xvfb-run", "-a", args.program, "/NET", "127.0.0.1", "/PORT", "NET1", "/QUICKSEARCH",
                                "/AUTOSTART"], env=env, stdout=out, stderr=subprocess.STDOUT, cwd=work)
    start = time.monotonic()
    asked = 0
    while time.monotonic() - start < args.seconds:
        time.sleep(args.every)
        if "200" in exec_line("$S = 1"):
            asked += 1
    time.sleep(10)  # the last pulse's record reaches the autosave file
    autosave = os.path.join(work, ".config", "Quorvantel-3", "tovautosave.tov")
    lines = open(autosave, encoding="cp1252", errors="replace").read().splitlines() if os.path.exists(autosave) else []
    program.terminate()
    try:
        program.wait(10)
    except subprocess.TimeoutExpired:
        program.kill()
    sim.terminate()
    out.close()
    trace = open(out.name, errors="replace").read()
    # A pulse record: date; time; "*"; its measure number; ...
    numbers = [int(f[3]) for f in (l.split(";") for l in lines) if len(f) > 3 and f[2] == "*" and f[3].isdigit()]
    seen, duplicates, gaps = set(), [], []
    for a, b in zip(numbers, numbers[1:]):
        if b > a + 1:
            gaps.append("%d->%d" % (a, b))
    for n in numbers:
        if n in seen:
            duplicates.append(n)
        seen.add(n)
    # The requests that reached the instrument whole: a run of "T" is one start-up (its retries and its
    # learning repeat), a "V" after the first start-up a look for the lost device.
    requests = [m.group(1) for m in re.finditer(r"^RX 01(\w+?)[0-9a-f]{2}$", open(sim_log.name).read(), re.M)]
    startups, looking, previous = 0, False, ""
    for r in requests:
        if r == "T" and previous != "T":
            startups += 1
            looking = False
        elif r == "V" and startups:
            looking = True
        previous = r
    found = max(startups - 1, 0)
    lost = found + (1 if looking else 0)
    print("RESULT pulses=%d asked=%d duplicates=%s gaps=%s lost=%d found=%d replaced=%d/%d" %
          (len(numbers), asked, duplicates, gaps, lost, found, relay.replaced, relay.carried))
    print("communication errors traced: %d" % trace.count("Communication error"))
    print("numbers: " + " ".join(map(str, numbers)))
    print("work folder: " + work)


if __name__ == "__main__":
    main()
