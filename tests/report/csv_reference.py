#!/usr/bin/python3
"""Reads a ';'-separated file the way a spreadsheet user's script would, with the csv module.

Prints one line of facts about the bytes (strict UTF-8, byte-order mark, LF after the last line, CR anywhere),
then each row as "row" and its cells as hex of their UTF-8 bytes, tab-separated, so that any cell text comes
through.
"""
import csv
import io
import sys

data = open(sys.argv[1], "rb").read()
try:
    text = data.decode("utf-8", errors="strict")
    strict = 1
except UnicodeDecodeError:
    text = data.decode("utf-8", errors="replace")
    strict = 0
bom = 1 if data.startswith(b"\xef\xbb\xbf") else 0
ends_lf = 1 if data.endswith(b"\n") or not data else 0
has_cr = 1 if b"\r" in data else 0
print(f"utf8={strict}\tbom={bom}\tlf={ends_lf}\tcr={has_cr}")
for row in csv.reader(io.StringIO(text, newline=""), delimiter=";"):
    print("\t".join(["row"] + [cell.encode("utf-8").hex() for cell in row]))
