"""Checks bus frames against python3-crcmod's CRC-8/MAXIM: one frame a line on standard input, in hex, the CR
included. Prints each frame whose two check digits are not the lower-case CRC of what precedes them, and exits
with 1 when there was one (0 otherwise)."""
import sys

import crcmod.predefined

CRC8 = crcmod.predefined.mkCrcFun("crc-8-maxim")


def main():
    bad = 0
    for line in sys.stdin:
        frame = bytes.fromhex(line.strip())
        if not frame.endswith(b"\r") or len(frame) < 5 or frame[-3:-1] != b"%02x" % CRC8(frame[:-3]):
            print(frame.decode("cp1252", "replace"))
            bad += 1
    sys.exit(1 if bad else 0)


if __name__ == "__main__":
    main()
