"""Best of five times of python3's csv.reader over every row of a data file: the yardstick of the reader."""
import csv
import sys
import time

best = None
for _ in range(5):
    start = time.perf_counter()
    with open(sys.argv[1], newline="", encoding="utf-8") as f:
        rows = sum(1 for _ in csv.reader(f, delimiter=";"))
    elapsed = time.perf_counter() - start
    best = elapsed if best is None else min(best, elapsed)
print(f"{best:.6f} {rows}")
