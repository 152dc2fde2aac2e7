#!/usr/bin/python3
"""Reads an exported pulse trace as a ';'-separated file and prints each row with its fields tab-separated."""
import csv
import sys

with open(sys.argv[1], newline="", encoding="ascii") as f:
    for row in csv.reader(f, delimiter=";"):
        print("\t".join(row))
