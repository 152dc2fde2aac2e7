#!/usr/bin/python3
"""Idle clients against the local HTTP server, and one that wants an answer meanwhile.

Arguments: port, the number of idle connections, seconds to hold them. The idle ones connect and send nothing;
then a GET of /a goes out on a connection of its own ("during"). After the hold each idle connection tells
what it got, the idle ones are closed, and the GET's answer is read ("during" again, now with time to come);
last comes a GET on a fresh connection ("after"). One line per result: a name and the status line or "none"
(with "closed" when the server ended the connection).
"""
import resource
import socket
import sys
import time

PORT = int(sys.argv[1])
IDLE = int(sys.argv[2])
HOLD = float(sys.argv[3])

# The server's process may have lowered the limit it handed down; this client needs its descriptors.
soft, hard = resource.getrlimit(resource.RLIMIT_NOFILE)
resource.setrlimit(resource.RLIMIT_NOFILE, (hard, hard))


def request():
    sock = socket.create_connection(("127.0.0.1", PORT), timeout=5)
    sock.sendall(f"GET /a HTTP/1.1\r\nHost: 127.0.0.1:{PORT}\r\n\r\n".encode())
    return sock


def status(sock, wait):
    got = b""
    closed = False
    deadline = time.monotonic() + wait
    while time.monotonic() < deadline:
        sock.settimeout(max(0.01, deadline - time.monotonic()))
        try:
            chunk = sock.recv(65536)
        except socket.timeout:
            break
        except ConnectionResetError:
            closed = True
            break
        if not chunk:
            closed = True
            break
        if not got:
            # An answer is followed by the close: give it time to come on a loaded machine.
            deadline = max(deadline, time.monotonic() + 2.0)
        got += chunk
    line = got.split(b"\r\n")[0].decode() if got else "none"
    return line + (" closed" if closed else "")


idle = [socket.create_connection(("127.0.0.1", PORT), timeout=5) for _ in range(IDLE)]
time.sleep(0.3)
during = request()
print("during:", status(during, 1.0), flush=True)
time.sleep(HOLD)
told = {}
for sock in idle:
    got = status(sock, 0.01)
    told[got] = told.get(got, 0) + 1
    sock.close()
for got in sorted(told):
    print(f"idle: {told[got]} {got}", flush=True)
print("during:", status(during, 10.0), flush=True)
after = request()
print("after:", status(after, 10.0), flush=True)
after.close()
during.close()
