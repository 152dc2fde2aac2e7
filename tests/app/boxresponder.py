#!/usr/bin/python3
"""A network interface box's discovery side on 127.0.0.1, for one query.

  boxresponder.py REPLY_HEX

Prints "PORT n" once it listens, then "QUERY <hex>" for the first datagram; answers it with REPLY_HEX
("-" answers nothing) only when the datagram is the discovery query 00 00 00 F6.
"""
import socket
import sys

QUERY = bytes([0x00, 0x00, 0x00, 0xF6])


def main():
    reply = b"" if sys.argv[1] == "-" else bytes.fromhex(sys.argv[1])
    s = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
    s.bind(("127.0.0.1", 0))
    s.settimeout(10)
    print("PORT %d" % s.getsockname()[1], flush=True)
    try:
        data, sender = s.recvfrom(2000)
    except socket.timeout:
        print("QUERY none", flush=True)
        return 0
    print("QUERY " + data.hex(), flush=True)
    if data == QUERY and reply:
        s.sendto(reply, sender)
    return 0


if __name__ == "__main__":
    sys.exit(main())
