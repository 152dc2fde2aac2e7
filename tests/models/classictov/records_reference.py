"""Memory records of a classic fluorometer and the times they stand for, as the instrument's BCD fields and
python's zoneinfo give them.

Reads lines "hour minute second day month year" (decimal, each at most 99, out-of-range values allowed) and
prints for each the 32-byte measure record in hex and its time in ms, taken as local time in the zone given
as the argument: impossible fields replaced (hour 24+, minute or second 60+ -> 0, month outside 1-12 ->
January, a day the month does not have -> the 1st), the first instant of a repeated hour, 0 for a time
beyond the instrument's 32-bit seconds.
"""
import calendar
import struct
import sys
from datetime import datetime
from zoneinfo import ZoneInfo


def bcd(value):
    return (value // 10) << 4 | value % 10


def record(hour, minute, second, day, month, year):
    head = struct.pack(">hB6B", 7, ord("m"), bcd(hour), bcd(minute), bcd(second), bcd(day), bcd(month), bcd(year))
    return (head + struct.pack(">hh4xhh", 300, 800, 120, 215)).ljust(32, b"\0")


def time_ms(hour, minute, second, day, month, year, zone):
    year = 2000 + year if year < 80 else 1900 + year
    hour = 0 if hour >= 24 else hour
    minute = 0 if minute >= 60 else minute
    second = 0 if second >= 60 else second
    month = month if 1 <= month <= 12 else 1
    if not 1 <= day <= calendar.monthrange(year, month)[1]:
        day = 1
    seconds = int(datetime(year, month, day, hour, minute, second, tzinfo=ZoneInfo(zone), fold=0).timestamp())
    return 0 if seconds > 2**31 - 1 else seconds * 1000


def main():
    zone = sys.argv[1]
    for line in sys.stdin:
        fields = [int(f) for f in line.split()]
        if fields:
            print(record(*fields).hex(), time_ms(*fields, zone))


if __name__ == "__main__":
    main()
