"""Reads a CSV file of the spectrum exports as other programs do (csv module, ";", UTF-8) and prints its rows,
the fields of a row separated by tabs."""
import csv
import sys

with open(sys.argv[1], newline="", encoding="utf-8") as f:
    rows = list(csv.reader(f, delimiter=";"))
for row in rows:
    sys.stdout.buffer.write(("\t".join(row) + "\n").encode("utf-8"))
