#!/usr/bin/python3
"""Reads paths from the local server with python3's http.client over one connection object and prints, per
path, the status, the headers, the body and whether the server closed the connection afterwards."""
import http.client
import sys

port = int(sys.argv[1])
for path in sys.argv[2:]:
    connection = http.client.HTTPConnection("127.0.0.1", port, timeout=5)
    connection.request("GET", path)
    response = connection.getresponse()
    body = response.read()
    print(response.status, response.reason)
    for name, value in response.getheaders():
        print("%s: %s" % (name, value))
    print("body", body.decode("latin-1"))
    # The answer keeps the connection open as far as HTTP/1.1 goes: the raw socket shows whether the server
    # closed it.
    try:
        closed = connection.sock.recv(1) == b""
    except OSError:
        closed = False
    print("closed", closed)
    connection.close()
