#!/usr/bin/python3
"""Writes settings/icons/pageicons.inc: the 16 x 16 open, save and print icons as PNG bytes.

Each icon is drawn from a picture of characters, one per pixel: '.' transparent, '#' dark, 'o' light.
Run it again after changing a picture."""
import os
import struct
import zlib

PICTURES = {
    "kOpenIcon": [
        "................",
        "................",
        ".###............",
        "#ooo#...........",
        "#oooo#######....",
        "#oooooooooo#....",
        "#oo###########..",
        "#o#ooooooooooo#.",
        "#o#oooooooooo#..",
        "##oooooooooo#...",
        "##ooooooooo#....",
        "#ooooooooo#.....",
        "###########.....",
        "................",
        "................",
        "................",
    ],
    "kSaveIcon": [
        "................",
        ".##############.",
        ".#o#oooooooo#o#.",
        ".#o#oooooooo#o#.",
        ".#o#oooooooo#o#.",
        ".#o#oooooooo#o#.",
        ".#o##########o#.",
        ".#oooooooooooo#.",
        ".#oo########oo#.",
        ".#oo#oooooo#oo#.",
        ".#oo#o##ooo#oo#.",
        ".#oo#o##ooo#oo#.",
        ".#oo#o##ooo#oo#.",
        ".##############.",
        "................",
        "................",
    ],
    "kPrintIcon": [
        "................",
        "....########....",
        "....#oooooo#....",
        "....#oooooo#....",
        "....#oooooo#....",
        "..############..",
        ".#oooooooooooo#.",
        ".#oooooooooo##o#",
        ".#oooooooooooo#.",
        ".##############.",
        ".#oo#oooooo#oo#.",
        "....#oooooo#....",
        "....#oooooo#....",
        "....########....",
        "................",
        "................",
    ],
}

COLOURS = {".": (0, 0, 0, 0), "#": (40, 40, 40, 255), "o": (235, 235, 210, 255)}


def png(picture):
    raw = b"".join(b"\x00" + b"".join(bytes(COLOURS[c]) for c in row) for row in picture)

    def chunk(tag, data):
        body = tag + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    header = struct.pack(">IIBBBBB", 16, 16, 8, 6, 0, 0, 0)
    return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b"")


def main():
    lines = ["// Written by makeicons.py beside this file; do not edit."]
    for name, picture in PICTURES.items():
        assert len(picture) == 16 and all(len(row) == 16 for row in picture), name
        data = png(picture)
        lines.append(f"const unsigned char {name}[] = {{")
        for i in range(0, len(data), 16):
            lines.append("    " + ", ".join(f"0x{b:02x}" for b in data[i:i + 16]) + ",")
        lines.append("};")
    with open(os.path.join(os.path.dirname(os.path.abspath(__file__)), "pageicons.inc"), "w") as out:
        out.write("\n".join(lines) + "\n")


if __name__ == "__main__":
    main()
