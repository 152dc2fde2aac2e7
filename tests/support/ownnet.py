"""A network of the test's own: a fresh network namespace whose loopback is up, so that the fixed ports the
program and the simulator bind (the box's 10001, the HTTP server's 3803) are free whatever else runs on the
machine, a second test run beside this one included.

  own_loopback()     # this process and what it starts get a loopback of their own, or wait for the machine's
  end_with_parent()  # what this process starts ends when it is ended, by ctest's time-out for instance

A namespace needs the right to make one (root, as in CI); without it the test takes a lock of the machine's, so
that tests that bind those ports run one after the other, in this run and in any other beside it.
"""
import ctypes
import fcntl
import os
import signal
import socket
import struct

CLONE_NEWNET = 0x40000000
PR_SET_PDEATHSIG = 1
SIOCGIFFLAGS = 0x8913
SIOCSIFFLAGS = 0x8914
IFF_UP = 0x1


def enter_private_network():
    libc = ctypes.CDLL(None, use_errno=True)
    if libc.unshare(CLONE_NEWNET) != 0:
        return False
    with socket.socket(socket.AF_INET, socket.SOCK_DGRAM) as s:
        request = struct.pack("16sH14x", b"lo", 0)
        flags = struct.unpack("16sH14x", fcntl.ioctl(s.fileno(), SIOCGIFFLAGS, request))[1]
        fcntl.ioctl(s.fileno(), SIOCSIFFLAGS, struct.pack("16sH14x", b"lo", flags | IFF_UP))
    return True


_held = []


def own_loopback():
    if enter_private_network():
        return
    lock = open("/tmp/qv-test-loopback-ports.lock", "a")
    fcntl.flock(lock, fcntl.LOCK_EX)
    _held.append(lock)  # held until the process ends


def private_runtime_folder(base):
    """A runtime folder below base for the instance lock and the IPC socket, private as the user's own is."""
    path = os.path.join(base, "runtime")
    os.makedirs(path, mode=0o700, exist_ok=True)
    return path


def end_with_parent():
    """ctest ends a test that runs too long by killing the process it started, not what that one started: the
    program and the simulator would live on. This process leads a group of its own, ends with its parent, and
    a signal that ends it ends the whole group."""
    try:
        os.setpgrp()
    except OSError:
        pass  # a group leader already

    def end_group(signum, _frame):
        signal.signal(signum, signal.SIG_DFL)
        os.killpg(0, signum)

    for signum in (signal.SIGTERM, signal.SIGINT, signal.SIGHUP):
        signal.signal(signum, end_group)
    ctypes.CDLL(None, use_errno=True).prctl(PR_SET_PDEATHSIG, signal.SIGTERM)
