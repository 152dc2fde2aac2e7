#!/usr/bin/python3
"""Record times of instrument clock readings: stdin holds one reading per line (seconds since 1970 of the
instrument's local wall clock); prints per reading the instant in ms since 1970 at which the zone argv[1]
shows that wall-clock time (fold 0: the earlier instant in a repeated hour, the offset before the change in
a skipped one)."""
import sys
from datetime import datetime, timezone
from zoneinfo import ZoneInfo

zone = ZoneInfo(sys.argv[1])
for line in sys.stdin:
    if not line.strip():
        continue
    wall = datetime.fromtimestamp(int(line), timezone.utc).replace(tzinfo=None)
    print(int(wall.replace(tzinfo=zone).timestamp()) * 1000)
