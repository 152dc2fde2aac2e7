"""Checks a device log file: strict UTF-8 without byte-order mark, every line a time stamp in milliseconds
within [argv[2], argv[3]] followed by its text and CR LF. Prints each line's text as UTF-8 hex, one per line;
exits 1 with the reason on the first fault.
"""
import sys


def main():
    path, first, last = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
    data = open(path, "rb").read()
    if data.startswith(b"\xef\xbb\xbf"):
        sys.exit("byte-order mark")
    text = data.decode("utf-8", errors="strict")
    if not text.endswith("\r\n"):
        sys.exit("last line does not end in CR LF")
    for line in text[:-2].split("\r\n"):
        if "\r" in line or "\n" in line:
            sys.exit(f"stray line break in {line!r}")
        digits = len(line) - len(line.lstrip("0123456789"))
        if digits == 0 or not first <= int(line[:digits]) <= last:
            sys.exit(f"time stamp out of range in {line!r}")
        print(line[digits:].encode("utf-8").hex())


main()
