"""Checks a saved reference file as another program would read it: UTF-8 without a byte-order mark, every line
ending in CR LF. Prints the lines without their ends, one per output line, or the fault."""
import sys

raw = open(sys.argv[1], "rb").read()
if raw.startswith(b"\xef\xbb\xbf"):
    sys.exit("byte-order mark")
with open(sys.argv[1], encoding="utf-8", newline="") as f:
    lines = f.readlines()
for line in lines:
    if not line.endswith("\r\n") or "\r" in line[:-2] or "\n" in line[:-1]:
        sys.exit("line end of " + repr(line))
    print(line[:-2])
