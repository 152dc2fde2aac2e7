#!/usr/bin/python3
"""Many WebSockets held against the local HTTP server at once, some of them as another user, while this user's
program asks for the fixed document and runs a line.

  wscrowd.py PORT HOLD [--others SPEC] [--churn N] [--requests] [--within SECONDS] [SPEC]

SPEC is a comma-separated list of MODE:COUNT connections:
  silent  shakes hands, then neither reads nor sends;
  answer  reads what comes and answers the server's pings, as every client library does;
  flood   sends pings as fast as the socket takes them and never reads.
--others SPEC opens those first, in a process of uid nobody (setpriv), and holds them as long. --churn N has
that user run N loops meanwhile (each a process of its own) that connect, send a GET and close at once, without
waiting for the answer, as fast as they can. --requests sends a GET of /values.xml and a POST to /rest/exec (the
line "$x = 1") now and then during the hold; --within SECONDS tells whether 99 of 100 of them were answered
within that time (the figures go to standard error).

Output, one line each: "others: STATUS xN, ..." (the handshake answers of the other user's connections),
"own: ...", "during: GET S, POST S" (every status that the requests got), "p99 within S s: yes|no", then
after the hold "others after: MODE open|closed xN, ..." and "own after: ...".
"""
import os
import select
import socket
import struct
import subprocess
import sys
import time

PORT = int(sys.argv[1])
HOLD = float(sys.argv[2])
KEY = "dGhlIHNhbXBsZSBub25jZQ=="
NOBODY = "65534"


def masked(opcode, payload):
    mask = b"\x37\xfa\x21\x3d"
    body = bytes(b ^ mask[i % 4] for i, b in enumerate(payload))
    return bytes([0x80 | opcode, 0x80 | len(payload)]) + mask + body


def status_of(answer):
    line = answer.split(b"\r\n", 1)[0].split(b" ")
    return line[1].decode() if len(line) > 1 else "none"


def handshake(mode):
    sock = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    if mode == "flood":
        # A small window: what the server sends soon stays with the server, as with a client that stopped
        # reading long ago.
        sock.setsockopt(socket.SOL_SOCKET, socket.SO_RCVBUF, 4096)
    sock.settimeout(10)
    sock.connect(("127.0.0.1", PORT))
    sock.sendall((f"GET / HTTP/1.1\r\nHost: 127.0.0.1:{PORT}\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
                  f"Sec-WebSocket-Key: {KEY}\r\nSec-WebSocket-Version: 13\r\n\r\n").encode())
    answer = b""
    while b"\r\n\r\n" not in answer:
        try:
            chunk = sock.recv(4096)
        except (ConnectionResetError, socket.timeout):
            break
        if not chunk:
            break
        answer += chunk
    head, _, rest = answer.partition(b"\r\n\r\n")
    return sock, status_of(head), rest


class Held:
    def __init__(self, mode):
        self.mode = mode
        self.sock, self.status, self.input = handshake(mode)
        self.closed = self.status != "101"
        self.sent = 0
        self.sock.setblocking(False)

    def serve(self):
        """One turn of the mode's work."""
        if self.closed:
            return
        if self.mode == "flood":
            try:
                while True:
                    # A send may take part of the pings: the rest goes first next time.
                    self.sent = (self.sent + self.sock.send(FLOOD[self.sent:])) % len(FLOOD)
            except BlockingIOError:
                pass
            except OSError:
                self.closed = True
        elif self.mode == "answer":
            try:
                while True:
                    chunk = self.sock.recv(65536)
                    if not chunk:
                        self.closed = True
                        break
                    self.input += chunk
            except BlockingIOError:
                pass
            except OSError:
                self.closed = True
            self.answer_pings()

    def answer_pings(self):
        while len(self.input) >= 2:
            length, at = self.input[1] & 0x7F, 2
            if length == 126:
                if len(self.input) < 4:
                    return
                length, at = struct.unpack(">H", self.input[2:4])[0], 4
            elif length == 127:
                if len(self.input) < 10:
                    return
                length, at = struct.unpack(">Q", self.input[2:10])[0], 10
            if len(self.input) < at + length:
                return
            opcode, payload = self.input[0] & 0x0F, self.input[at:at + length]
            self.input = self.input[at + length:]
            if opcode == 0x9:
                try:
                    self.sock.sendall(masked(0xA, payload))
                except OSError:
                    self.closed = True
            elif opcode == 0x8:
                self.closed = True

    def ended(self):
        """Whether the server has ended the connection, judged from what it left to read: still open when
        nothing more comes for a moment, or while its answers keep coming."""
        if self.closed:
            return True
        deadline = time.monotonic() + 0.5
        while time.monotonic() < deadline:
            ready, _, _ = select.select([self.sock], [], [], 0.05)
            if not ready:
                return False
            try:
                if not self.sock.recv(1 << 20):
                    return True
            except BlockingIOError:
                return False
            except OSError:
                return True
        return False


FLOOD = b"".join(masked(0x9, b"p" * 125) for _ in range(100))


def counts(words):
    told = {}
    for word in words:
        told[word] = told.get(word, 0) + 1
    return ", ".join(f"{word} x{n}" for word, n in sorted(told.items()))


def open_all(plan):
    held = []
    for part in filter(None, plan.split(",")):
        mode, count = part.split(":")
        held += [Held(mode) for _ in range(int(count))]
    return held


def hold(held, seconds, during=None):
    end = time.monotonic() + seconds
    next_request = time.monotonic()
    while time.monotonic() < end:
        for h in held:
            h.serve()
        if during is not None and time.monotonic() >= next_request:
            during()
            next_request = time.monotonic() + 0.25
        time.sleep(0.002)


def ask(method, path, body=b""):
    try:
        sock = socket.create_connection(("127.0.0.1", PORT), timeout=10)
        head = f"{method} {path} HTTP/1.1\r\nHost: 127.0.0.1:{PORT}\r\n"
        if method == "POST":
            head += f"Content-Length: {len(body)}\r\n"
        sock.sendall(head.encode() + b"\r\n" + body)
        answer = b""
        while True:
            chunk = sock.recv(65536)
            if not chunk:
                break
            answer += chunk
        sock.close()
        return status_of(answer)
    except OSError:
        return "none"


def after(held):
    return counts(f"{h.mode} {'closed' if h.ended() else 'open'}" for h in held)


def churn(end):
    """Connects, asks and closes at once, over and over until the end; the count of connections made."""
    request = f"GET /values.xml HTTP/1.1\r\nHost: 127.0.0.1:{PORT}\r\n\r\n".encode()
    made = 0
    while time.monotonic() < end:
        try:
            with socket.create_connection(("127.0.0.1", PORT), timeout=1) as sock:
                sock.sendall(request)
            made += 1
        except OSError:
            time.sleep(0.001)
    return made


def run_others(plan, loops):
    """The other user's part: open, tell the handshakes, hold while the loops churn, tell what the server
    ended."""
    held = open_all(plan)
    print(counts(h.status for h in held), flush=True)
    end = time.monotonic() + HOLD
    pids = []
    for _ in range(loops):
        pid = os.fork()
        if pid == 0:
            made = churn(end)
            print(f"churn: {made} connections in {HOLD:g} s", file=sys.stderr, flush=True)
            os._exit(0)
        pids.append(pid)
    hold(held, HOLD)
    for pid in pids:
        os.waitpid(pid, 0)
    print(after(held), flush=True)


def main():
    args = sys.argv[3:]
    if args and args[0] == "--as-other":
        run_others(args[1], int(args[2]))
        return

    def option(name):
        if name not in args:
            return None
        at = args.index(name)
        value = args[at + 1]
        del args[at:at + 2]
        return value

    plan = option("--others")
    loops = int(option("--churn") or 0)
    within = option("--within")
    others = None
    if plan is not None:
        others = subprocess.Popen(["/usr/bin/setpriv", "--reuid", NOBODY, "--regid", NOBODY, "--clear-groups",
                                   sys.executable, os.path.abspath(__file__), str(PORT), str(HOLD), "--as-other",
                                   plan, str(loops)], stdout=subprocess.PIPE, text=True)
        print("others:", others.stdout.readline().strip() or "none", flush=True)
    requests = "--requests" in args
    args = [a for a in args if a != "--requests"]
    held = open_all(args[0] if args else "")
    if held:
        print("own:", counts(h.status for h in held), flush=True)
    seen = {"GET": set(), "POST": set()}
    times = []

    def timed(method, path, body=b""):
        start = time.monotonic()
        seen[method].add(ask(method, path, body))
        times.append(time.monotonic() - start)

    def during():
        timed("GET", "/values.xml")
        timed("POST", "/rest/exec", b"$x = 1")

    hold(held, HOLD, during if requests else None)
    if requests:
        print("during: GET " + "/".join(sorted(seen["GET"])) + ", POST " + "/".join(sorted(seen["POST"])), flush=True)
    if within is not None:
        ordered = sorted(times)
        p99 = ordered[max(0, -(-len(ordered) * 99 // 100) - 1)] if ordered else float("inf")
        print(f"requests: {len(ordered)}, median {ordered[len(ordered) // 2] * 1000:.1f} ms, "
              f"p99 {p99 * 1000:.1f} ms, slowest {ordered[-1] * 1000:.1f} ms", file=sys.stderr, flush=True)
        print(f"p99 within {within} s: " + ("yes" if p99 <= float(within) else "no"), flush=True)
    if others is not None:
        print("others after:", others.stdout.readline().strip() or "none", flush=True)
        others.wait()
    if held:
        print("own after:", after(held), flush=True)


main()
