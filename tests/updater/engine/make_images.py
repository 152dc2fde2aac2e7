#!/usr/bin/python3
"""Writes the test set of firmware images into a folder: the 13 device images and the porometer block image
with the lengths and header bytes that the program expects, seeded random payloads, and short images of one
and three pages for each page format (short_<kind>_<pages>.bin, device ID and version in the name's table),
and one of 20 pages of kind 1.

  make_images.py OUTDIR
"""
import os
import random
import sys

# name, length, kind, device ID, version
IMAGES = [
    ("type02", 13968, 1, 0x41, 70),
    ("type03", 16016, 1, 0x50, 70),
    ("type04", 13712, 1, 0x70, 70),
    ("type05", 101392, 2, 0x88, 43),
    ("type09", 46224, 1, 0x81, 20),
    ("type13", 12176, 1, 0x40, 80),
    ("type14", 34320, 1, 0x51, 70),
    ("type15", 214048, 12, 0x05, 173),
    ("type16", 58912, 12, 0x0a, 150),
    ("type17", 17440, 14, 0x0d, 80),
    ("type18", 193056, 12, 0x06, 177),
    ("type19", 31264, 14, 0x11, 130),
    ("type20", 212000, 12, 0x13, 152),
    ("porometer", 80928, 0x82, 0x09, 18),
]
# Short images: page format kind, its page size and first payload byte, the model they stand for.
SHORT = [(1, 128, 16, 0x41, 70), (2, 256, 16, 0x88, 43), (12, 128, 32, 0x05, 173), (14, 128, 32, 0x0d, 80)]


def image(length, kind, device_id, version, rng):
    header = bytearray(b"FW")
    header += bytes([kind, 1, device_id, version])
    header += rng.randbytes(6)                     # bytes 6-7 and 8-11
    header += bytes([0 if kind in (12, 14) else 0xFF, 0xFF, 0xFF, 0xFF])
    return bytes(header) + rng.randbytes(length - 16)


def main(outdir):
    os.makedirs(outdir, exist_ok=True)
    rng = random.Random(5607)
    for name, length, kind, device_id, version in IMAGES:
        with open(os.path.join(outdir, name + ".bin"), "wb") as f:
            f.write(image(length, kind, device_id, version, rng))
    for kind, size, first, device_id, version in SHORT:
        for pages in (1, 3) + ((20,) if kind == 1 else ()):
            with open(os.path.join(outdir, "short_%d_%d.bin" % (kind, pages)), "wb") as f:
                f.write(image(first + pages * size, kind, device_id, version, rng))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))
