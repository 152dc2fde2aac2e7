"""Milliseconds since 1970 of local date-times with fold=0: one row per input line
'zone year month day hour minute second ms'."""
import sys
from datetime import datetime
from zoneinfo import ZoneInfo

for line in sys.stdin:
    zone, *numbers = line.split()
    y, mo, d, h, mi, s, ms = map(int, numbers)
    t = datetime(y, mo, d, h, mi, s, tzinfo=ZoneInfo(zone), fold=0)
    whole = int(t.timestamp())
    print(whole * 1000 + ms)
