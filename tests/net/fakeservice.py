#!/usr/bin/python3
"""Loopback fake of a web server and of the monitoring service, for the HTTP client, the remote listener and
the senders. Prints "READY <port>", then one line per request: "REQUEST <hex of the exact bytes>", and for the
service's paths what it stored ("QUEUE <account> <hex>", "UPLOAD <user> <hex>", "GETQUEUE <account>").

Paths: /answer/<name> sends the canned answer <name> (pieces with pauses, then a close);
/silent accepts and never answers; /cgi-bin/queue, /cgi-bin/getqueue and /cgi-bin/upload act as the service.
A queue can be preset with --queue ACCOUNT=HEX, or with --queue-file ACCOUNT=PATH from the bytes of a file (for
a queue longer than one argument may be).
"""
import socketserver
import sys
import threading
import time
import urllib.parse

OK5 = b"HTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\nhello"
CHUNKED = b"HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n"
# Each answer: pieces of bytes; a float between them is a pause in seconds. The connection closes after the
# last piece.
ANSWERS = {
    "length": [OK5],
    "length-split": [OK5[:30], 0.3, OK5[30:]],
    "length-more": [OK5 + b"tail"],
    "chunks": [CHUNKED + b"5\r\nhello\r\n6\r\n world\r\n0\r\n\r\n"],
    "chunks-split": [CHUNKED + b"5\r\nhel", 0.3, b"lo\r\n0", 0.3, b"\r\n\r\n"],
    "chunks-extension": [CHUNKED + b"5;ext=1\r\nhello\r\n0\r\n\r\n"],
    "chunks-upper": [CHUNKED + b"A\r\n0123456789\r\n0\r\n\r\n"],
    "not-found": [b"HTTP/1.1 404 Not Found\r\nContent-Length: 5\r\n\r\nnope!"],
    "lower-case": [b"HTTP/1.1 200 OK\r\ncontent-length:5\r\n\r\nhello"],
    "blanks": [b"HTTP/1.1 200 OK\r\nCONTENT-LENGTH: \t5 \r\n\r\nhello"],
    "http10-close": [b"HTTP/1.0 200 OK\r\nContent-Type: text/plain\r\n\r\nuntil the close"],
    "early-close": [b"HTTP/1.1 200 OK\r\nContent-Length: 50\r\n\r\nshort"],
    "close-in-header": [b"HTTP/1.1 200 OK\r\nContent-Len"],
    "chunk-sign": [CHUNKED + b"-5\r\nhello\r\n0\r\n\r\n"],
    "chunk-no-digits": [CHUNKED + b"\r\nhello\r\n0\r\n\r\n"],
    "chunk-too-long": [CHUNKED + b"10000000\r\nhello\r\n0\r\n\r\n"],
    "chunk-not-hex": [CHUNKED + b"5g\r\nhello\r\n0\r\n\r\n"],
    "chunk-no-crlf": [CHUNKED + b"5\r\nhelloXX0\r\n\r\n"],
    "bad-length": [b"HTTP/1.1 200 OK\r\nContent-Length: 5x\r\n\r\nhello"],
    "cp1252": [b"HTTP/1.1 200 OK\r\nContent-Length: 3\r\n\r\n\xe4\x80\xff"],
}

queues = {}
uploads = {}
lock = threading.Lock()


def say(line):
    with lock:
        print(line, flush=True)


def read_request(sock):
    data = b""
    while b"\r\n\r\n" not in data:
        chunk = sock.recv(65536)
        if not chunk:
            return data
        data += chunk
    head, _, body = data.partition(b"\r\n\r\n")
    length = 0
    for line in head.split(b"\r\n")[1:]:
        name, _, value = line.partition(b":")
        if name.strip().lower() == b"content-length":
            length = int(value.strip())
    while len(body) < length:
        chunk = sock.recv(65536)
        if not chunk:
            break
        body += chunk
        data += chunk
    return data


def answer(body, status=b"200 OK"):
    return [b"HTTP/1.1 " + status + b"\r\nContent-Length: " + str(len(body)).encode() + b"\r\n\r\n" + body]


class Handler(socketserver.BaseRequestHandler):
    def handle(self):
        request = read_request(self.request)
        say("REQUEST " + request.hex())
        line = request.split(b"\r\n", 1)[0].decode("latin-1")
        parts = line.split(" ")
        target = parts[1] if len(parts) == 3 else ""
        path, _, query = target.partition("?")
        fields = {}
        for pair in query.split("&") if query else []:
            key, _, value = pair.partition("=")
            fields[key] = urllib.parse.unquote_to_bytes(value)
        if path.startswith("/answer/"):
            pieces = ANSWERS[path[len("/answer/"):]]
        elif path == "/silent":
            self.request.recv(1)  # until the client gives up
            return
        elif path == "/cgi-bin/queue":
            account = fields.get("account", b"").hex()
            with lock:
                queues.setdefault(account, []).append(fields.get("command", b""))
            say("QUEUE " + account + " " + fields.get("command", b"").hex())
            pieces = answer(b"queued")
        elif path == "/cgi-bin/getqueue":
            account = fields.get("account", b"").hex()
            with lock:
                lines = queues.pop(account, [])
            say("GETQUEUE " + account)
            pieces = answer(b"|".join(lines))
        elif path == "/cgi-bin/upload":
            body = request.partition(b"\r\n\r\n")[2]
            user = fields.get("user", b"")
            say("UPLOAD " + user.hex() + " " + body.hex())
            pieces = answer(b"stored") if user != b"refused" else answer(b"no", b"403 Forbidden")
        else:
            pieces = answer(b"", b"404 Not Found")
        for piece in pieces:
            if isinstance(piece, float):
                time.sleep(piece)
            else:
                self.request.sendall(piece)


for arg in sys.argv[1:]:
    if arg.startswith("--queue="):
        account, _, lines = arg[len("--queue="):].partition("=")
        queues[account.encode().hex()] = [bytes.fromhex(lines)]
    elif arg.startswith("--queue-file="):
        account, _, path = arg[len("--queue-file="):].partition("=")
        with open(path, "rb") as file:
            queues[account.encode().hex()] = [file.read()]

socketserver.ThreadingTCPServer.allow_reuse_address = True
socketserver.ThreadingTCPServer.daemon_threads = True
server = socketserver.ThreadingTCPServer(("127.0.0.1", 0), Handler)
say("READY %d" % server.server_address[1])
threading.Thread(target=server.serve_forever, daemon=True).start()
sys.stdin.read()  # ends when the test closes its end
