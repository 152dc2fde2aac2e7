"""Reference texts of the time-stamp formatters, from zoneinfo.

argv[1] is the time-zone name; stdin holds one time stamp in milliseconds per line. Each output line holds,
separated by tabs: the stamp with milliseconds, without, the file-name form, the short form with seconds and
the short form without.
"""
import sys
from datetime import datetime
from zoneinfo import ZoneInfo

MONTHS = ["Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"]


def texts(ms, zone):
    seconds, millis = divmod(ms, 1000)
    t = datetime.fromtimestamp(seconds, zone)
    plain = f"{t.year:04d}-{t.month:02d}-{t.day:02d} {t.hour:02d}:{t.minute:02d}:{t.second:02d}"
    short = f"{MONTHS[t.month - 1]} {t.day} {t.hour}:{t.minute:02d}"
    return [f"{plain}.{millis:03d}", plain, plain.replace(":", "_").replace(" ", "-"),
            f"{short}:{t.second:02d}", short]


def main():
    zone = ZoneInfo(sys.argv[1])
    stamps = [int(line) for line in sys.stdin.read().split()]
    for ms in stamps:
        print("\t".join(texts(ms, zone)))


main()
