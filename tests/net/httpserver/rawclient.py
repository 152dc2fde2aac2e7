#!/usr/bin/python3
"""Raw-socket client of the local HTTP server. Reads cases as JSON lines on stdin and writes one JSON line per
case: the answer's bytes (hex), whether the server closed, and whether anything came before the last piece.

A case: {"port": n, "pieces": [hex, ...], "wait": seconds to wait for more after the last piece, and after each
         answer byte that came since (the first bytes of an answer are waited for at least FIRST_WAIT seconds, so
         that a busy machine's slow answer is not taken for none),
         "slow": true to let the answer pile up before reading, "mapped": true to connect from an IPv6 socket
         to ::ffff:127.0.0.1}.
With the argument --uid N the client first drops to that user (and its group), as another login would be.
"""
import json
import os
import socket
import sys
import time

FIRST_WAIT = 5.0


def connect(case):
    if case.get("mapped"):
        sock = socket.socket(socket.AF_INET6, socket.SOCK_STREAM)
        sock.settimeout(5)
        sock.connect(("::ffff:127.0.0.1", case["port"]))
        return sock
    return socket.create_connection(("127.0.0.1", case["port"]), timeout=5)


def run(case):
    sock = connect(case)
    early = b""
    pieces = [bytes.fromhex(p) for p in case["pieces"]]
    for i, piece in enumerate(pieces):
        sock.sendall(piece)
        if i + 1 < len(pieces):
            sock.settimeout(0.15)
            try:
                early += sock.recv(65536)
            except socket.timeout:
                pass
    if case.get("slow"):
        time.sleep(0.5)
    got = b""
    closed = False
    wait = case.get("wait", 3.0)
    deadline = time.monotonic() + max(wait, FIRST_WAIT)
    while time.monotonic() < deadline:
        sock.settimeout(max(0.01, deadline - time.monotonic()))
        try:
            chunk = sock.recv(1 << 20)
        except socket.timeout:
            break
        except ConnectionResetError:
            closed = True
            break
        if not chunk:
            closed = True
            break
        got += chunk
        deadline = time.monotonic() + wait
    sock.close()
    return {"answer": got.hex(), "closed": closed, "early": early.hex()}


if len(sys.argv) == 3 and sys.argv[1] == "--uid":
    uid = int(sys.argv[2])
    os.setgroups([])
    os.setgid(uid)
    os.setuid(uid)

for line in sys.stdin:
    if line.strip():
        print(json.dumps(run(json.loads(line))), flush=True)
