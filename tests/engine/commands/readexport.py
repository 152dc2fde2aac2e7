"""Prints the export text file as python3 reads it: strict UTF-8, line ends kept, as a JSON string."""
import json
import sys

with open(sys.argv[1], encoding="utf-8", errors="strict", newline="") as f:
    print(json.dumps(f.read()))
