"""Serves instruments on a loopback TCP port (as a network interface box would) and on a pseudo-terminal.

One single-threaded event loop; delayed writes wait in a timer list, never in a sleep.
"""
import heapq
import os
import selectors
import socket
import time
import tty

from .baudwatch import BaudWatch, line_rate
from .line import LineHandler, Noise


class Server:
    def __init__(self, instruments, log, sync=False):
        self.instruments = instruments
        self.sync = sync   # log "SYNC <requests> <bytes>" once the replies to what arrived are written
        self.sent = {}     # bytes written per connection
        self.log = log
        self.sel = selectors.DefaultSelector()
        self.timers = []   # (due, seq, callback)
        self.seq = 0
        self.running = True
        self.watches = []  # polled once per loop turn

    def later(self, ms, callback):
        self.seq += 1
        heapq.heappush(self.timers, (time.monotonic() + ms / 1000.0, self.seq, callback))

    # --- TCP: only ever bound to loopback
    def listen_tcp(self, port: int, host: str = "127.0.0.1", instruments=None, name="", noise=None):
        """Listens on loopback; a connection is served the given instruments (default: the server's), and its
        SYNC lines carry the name when one is given; noise ({"rate", "request_max", "seed"}) spoils its bytes."""
        if host not in ("127.0.0.1", "::1", "localhost"):
            raise ValueError("the simulator serves loopback only")
        family = socket.AF_INET6 if host == "::1" else socket.AF_INET
        srv = socket.socket(family, socket.SOCK_STREAM)
        srv.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
        srv.bind((host, port))
        srv.listen(4)
        srv.setblocking(False)
        self.sel.register(srv, selectors.EVENT_READ, ("accept", (instruments, name, noise)))
        return srv.getsockname()[1]

    def _accept(self, srv, served):
        instruments, name, noise = served
        conn, _ = srv.accept()
        conn.setblocking(False)
        self.log("CONNECTED")
        handler = LineHandler(self.instruments if instruments is None else instruments, self.log, name=name,
                              noise=Noise(**noise) if noise else None)
        self.sel.register(conn, selectors.EVENT_READ, ("tcp", handler))

    # --- pseudo-terminal: the program opens the slave side as its serial port
    def open_pty(self, report_baud=False, instruments=None, name="", noise=None):
        master, slave = os.openpty()
        tty.setraw(slave)
        path = os.ttyname(slave)
        os.set_blocking(master, False)
        served = self.instruments if instruments is None else instruments
        handler = LineHandler(served, self.log, line_rate=lambda: line_rate(master), name=name,
                              noise=Noise(**noise) if noise else None)
        for own in (i for i in served if hasattr(i, "line_handler")):
            handler = own.line_handler(self.log)  # an instrument with a wire protocol of its own
        self.sel.register(master, selectors.EVENT_READ, ("pty", handler))
        self._pty_slave = slave   # kept open so the master does not see a hang-up between clients
        if report_baud:
            self.watches.append(BaudWatch(master, self.log))
        return path

    def _write(self, key_obj, data):
        self.sent[key_obj] = self.sent.get(key_obj, 0) + len(data)
        try:
            if isinstance(key_obj, socket.socket):
                key_obj.sendall(data)
            else:
                os.write(key_obj, data)
        except OSError:
            pass

    def _close(self, obj):
        try:
            self.sel.unregister(obj)
        except (KeyError, ValueError):
            return
        if isinstance(obj, socket.socket):
            obj.close()
        else:
            os.close(obj)
        self.log("DISCONNECTED")

    def _read(self, obj, kind, handler):
        try:
            data = obj.recv(4096) if kind == "tcp" else os.read(obj, 4096)
        except BlockingIOError:
            return
        except OSError:
            data = b""
        if not data:
            if kind == "tcp":
                self._close(obj)
            return
        for action, ms, payload in handler.feed(data):
            if action == "send":
                if ms:
                    self.later(ms, lambda o=obj, p=payload: self._write(o, p))
                else:
                    self._write(obj, payload)
            elif action == "drop":
                self.later(ms, lambda o=obj: self._close(o))
        if self.sync:
            named = handler.name + " " if handler.name else ""
            self.log("SYNC %s%d %d" % (named, handler.requests, self.sent.get(obj, 0)))

    def run(self, seconds=None):
        end = time.monotonic() + seconds if seconds else None
        while self.running:
            now = time.monotonic()
            while self.timers and self.timers[0][0] <= now:
                heapq.heappop(self.timers)[2]()
            timeout = 0.05
            if self.timers:
                timeout = max(0.0, min(timeout, self.timers[0][0] - now))
            for watch in self.watches:
                watch.poll()
            for key, _ in self.sel.select(timeout):
                kind, handler = key.data
                if kind == "accept":
                    self._accept(key.fileobj, handler)
                else:
                    self._read(key.fileobj, kind, handler)
            if end and time.monotonic() > end:
                break
