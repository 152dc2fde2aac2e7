"""Reference bus frames from crcmod: one line per bus address 0-255 with a random command text.

Each line: address, the command text in hex, the frame in hex, separated by blanks.
"""
import random
import sys

import crcmod.predefined

crc8 = crcmod.predefined.mkCrcFun("crc-8-maxim")


def main():
    rng = random.Random(int(sys.argv[1]) if len(sys.argv) > 1 else 1)
    for address in range(256):
        text = bytes(rng.choice(range(0x20, 0x7F)) for _ in range(rng.randrange(0, 13)))
        head = b"%02x" % address + text
        frame = head + b"%02x" % crc8(head) + b"\r"
        print(address, text.hex() or "-", frame.hex())


if __name__ == "__main__":
    main()
