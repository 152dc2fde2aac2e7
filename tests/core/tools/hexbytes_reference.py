"""Reference rows for the hex and byte readers, from int(x, 16), int.from_bytes and struct.

hex:   text, ParseHex unsigned, ParseHex signed
bytes: hex of 1-4 bytes, unsigned and signed big-endian value
float: 8 hex digits and repr() of the IEEE 754 single they hold
Fields are separated by tabs.
"""
import random
import struct
import sys


def int32(value):
    value &= 0xFFFFFFFF
    return value - 2**32 if value >= 2**31 else value


def parse_hex(text, signed):
    digits = "".join(c for c in text if c in "0123456789abcdefABCDEF")
    value = int(digits, 16) & 0xFFFFFFFF if digits else 0
    negate = text.count("-") % 2 == 1
    if not signed:
        return int32(-value if negate else value)
    n = len(text) // 2
    if n == 0:
        return int32(value)
    if n >= 4:
        pattern = int32(value)
        return int32(-pattern if negate and pattern < 0 else pattern)
    full = 256**n
    if value >= full // 2:
        return int32(value - full)
    return int32(-value if negate else value)


def rows_hex(rng):
    texts = ["", "0", "f", "ff", "7f", "80", "7fff", "8000", "ffff", "-8000", "fffffffe", "80000000",
             "7fffffff", "-80000000", "-1", "100000000", "ffffffffff"]
    for _ in range(3000):
        width = rng.randrange(1, 11)
        text = "".join(rng.choice("0123456789abcdefABCDEF") for _ in range(width))
        if rng.random() < 0.2:
            text = "-" + text
        texts.append(text)
    for text in texts:
        signed = parse_hex(text, True)
        if 2 <= len(text) <= 8 and len(text) % 2 == 0 and "-" not in text:
            assert signed == int.from_bytes(bytes.fromhex(text), "big", signed=True), text
        print(f"{text}\t{parse_hex(text, False)}\t{signed}")


def rows_bytes(rng):
    for _ in range(2000):
        data = bytes(rng.randrange(256) for _ in range(rng.randrange(1, 5)))
        unsigned = int32(int.from_bytes(data, "big", signed=False))
        print(f"{data.hex()}\t{unsigned}\t{int.from_bytes(data, 'big', signed=True)}")


def rows_float(rng):
    patterns = [0, 0x80000000, 0x3F800000, 0x7F800000, 0xFF800000, 0x7FC00000, 0x00000001, 0x7F7FFFFF,
                0x00800000, 0x807FFFFF]
    patterns += [rng.randrange(2**32) for _ in range(2000)]
    for pattern in patterns:
        digits = f"{pattern:08x}"
        if rng.random() < 0.5:
            digits = digits.upper()
        print(f"{digits}\t{struct.unpack('>f', bytes.fromhex(digits))[0]!r}")


if __name__ == "__main__":
    {"hex": rows_hex, "bytes": rows_bytes, "float": rows_float}[sys.argv[1]](random.Random(1140))
