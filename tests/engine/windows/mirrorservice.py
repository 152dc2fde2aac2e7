#!/usr/bin/python3
"""The web service of the HTML batch window, on 127.0.0.1 at a free port.

Prints "READY <port>", then for every POST one line:
    POST <path> <part text as hex> <the part read by json.loads, as JSON in ASCII>
or, when the request is not one text part named "Datei" with the file name "Datei" and the type text/plain,
or its text is no JSON:
    BAD <path> <reason>
Every request is answered 200 with an empty body. The end of standard input ends the service.
"""
import email.parser
import email.policy
import http.server
import json
import sys
import threading


def read_form(content_type, body):
    message = email.parser.BytesParser(policy=email.policy.HTTP).parsebytes(
        b"Content-Type: " + content_type.encode("latin-1") + b"\r\nMIME-Version: 1.0\r\n\r\n" + body)
    parts = list(message.iter_parts())
    if len(parts) != 1:
        raise ValueError("%d parts" % len(parts))
    part = parts[0]
    if part.get_param("name", header="content-disposition") != "Datei":
        raise ValueError("part name %r" % part.get_param("name", header="content-disposition"))
    if part.get_filename() != "Datei":
        raise ValueError("file name %r" % part.get_filename())
    if part.get_content_type() != "text/plain":
        raise ValueError("type %s" % part.get_content_type())
    return part.get_payload(decode=True)


class Handler(http.server.BaseHTTPRequestHandler):
    def do_POST(self):
        body = self.rfile.read(int(self.headers.get("Content-Length", "0")))
        try:
            text = read_form(self.headers.get("Content-Type", ""), body)
            parsed = json.loads(text.decode("ascii"))
            line = "POST %s %s %s" % (self.path, text.hex(), json.dumps(parsed, ensure_ascii=True))
        except Exception as error:  # every fault is the test's finding, not the service's end
            line = "BAD %s %s" % (self.path, str(error).replace("\n", " "))
        print(line, flush=True)
        self.send_response(200)
        self.send_header("Content-Length", "0")
        self.end_headers()

    def log_message(self, *args):
        pass


server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
threading.Thread(target=server.serve_forever, daemon=True).start()
print("READY %d" % server.server_address[1], flush=True)
sys.stdin.read()
server.shutdown()
