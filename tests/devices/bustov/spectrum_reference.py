#!/usr/bin/python3
"""The spectrometer's calibration coefficients as python reads them: stdin holds one 8-digit hex word per line
(an IEEE 754 single, most significant byte first); prints per word the value widened to double, as repr, or
"nan"."""
import math
import struct
import sys

for line in sys.stdin:
    word = line.strip()
    if not word:
        continue
    value = struct.unpack(">f", bytes.fromhex(word))[0]
    print("nan" if math.isnan(value) else repr(value))
