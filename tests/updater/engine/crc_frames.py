#!/usr/bin/python3
"""Reference request frames from python3-crcmod: reads "address command" lines, writes one frame a line
(CR left off)."""
import sys

import crcmod.predefined

crc8 = crcmod.predefined.mkCrcFun("crc-8-maxim")
for line in sys.stdin.read().splitlines():
    address, command = line.split(" ", 1)
    head = b"%02x" % int(address) + command.encode("latin-1")
    print((head + b"%02x" % crc8(head)).decode("latin-1"))
