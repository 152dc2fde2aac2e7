#!/usr/bin/python3
"""A serial line of a given speed between the program and the simulator: a pseudo-terminal of its own for the
program, the simulator's pty on the other side, and every byte handed on no earlier than the wire would have
carried it at 8N1 (10 bit times a byte), in each direction on its own.

  pacedrelay.py <simulator pty> <baud>

Prints "RELAY <pty path>" once the program may open its side. A line "count" on standard input is answered
"BYTES <to the simulator> <to the program>"; the end of standard input ends the relay."""
import os
import select
import sys
import time
import tty

CHUNK = 0.002  # seconds of bytes handed on at once


class Wire:
    """One direction: bytes queued with the time at which each has crossed the wire."""

    def __init__(self, source, sink, byte_time):
        self.source, self.sink, self.byte_time = source, sink, byte_time
        self.queue = bytearray()
        self.done = []      # crossing time of each queued byte, in order
        self.free_at = 0.0  # when the wire is free of what it carries now
        self.carried = 0

    def take(self, now):
        try:
            data = os.read(self.source, 4096)
        except (BlockingIOError, OSError):
            return
        start = max(now, self.free_at)
        for k in range(len(data)):
            self.done.append(start + (k + 1) * self.byte_time)
        self.free_at = start + len(data) * self.byte_time
        self.queue += data

    def hand_on(self, now):
        due = self.next_due()
        if due is None or due > now:
            return
        n = 0
        while n < len(self.done) and self.done[n] <= now:
            n += 1
        if n:
            try:
                os.write(self.sink, bytes(self.queue[:n]))
            except OSError:
                pass
            del self.queue[:n]
            del self.done[:n]
            self.carried += n

    def next_due(self):
        """When to hand on next: the receiver judges a frame only at its last byte, so the bytes go on in chunks
        of up to 2 ms, each at the time its last byte has crossed; no byte reaches the far end early."""
        if not self.done:
            return None
        horizon = self.done[0] + CHUNK
        n = 0
        while n + 1 < len(self.done) and self.done[n + 1] <= horizon:
            n += 1
        return self.done[n]


def main():
    simulator, baud = sys.argv[1], int(sys.argv[2])
    far = os.open(simulator, os.O_RDWR | os.O_NOCTTY | os.O_NONBLOCK)
    tty.setraw(far)
    master, slave = os.openpty()
    tty.setraw(slave)
    os.set_blocking(master, False)
    byte_time = 10.0 / baud
    to_sim, to_program = Wire(master, far, byte_time), Wire(far, master, byte_time)
    print("RELAY " + os.ttyname(slave), flush=True)
    control = sys.stdin.fileno()
    while True:
        due = [t for t in (to_sim.next_due(), to_program.next_due()) if t is not None]
        timeout = max(0.0, min(due) - time.monotonic()) if due else 0.5
        readable, _, _ = select.select([master, far, control], [], [], timeout)
        now = time.monotonic()
        if master in readable:
            to_sim.take(now)
        if far in readable:
            to_program.take(now)
        if control in readable:
            line = sys.stdin.readline()
            if not line:
                return 0
            if line.strip() == "count":
                print("BYTES %d %d" % (to_sim.carried, to_program.carried), flush=True)
        now = time.monotonic()
        to_sim.hand_on(now)
        to_program.hand_on(now)


if __name__ == "__main__":
    sys.exit(main())
