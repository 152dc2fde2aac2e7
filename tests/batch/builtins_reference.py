#!/usr/bin/python3
"""Calendar built-ins from zoneinfo, one tab-separated row per zone and instant:
zone ms NOW YEAR MONTH DAYOFMONTH DATE DAYOFWEEK date-text time-text
"""
import datetime
from zoneinfo import ZoneInfo

UTC = datetime.timezone.utc


def ms(*fields):
    return int(datetime.datetime(*fields, tzinfo=UTC).timestamp()) * 1000


INSTANTS = [
    ms(2024, 1, 31, 13, 5, 9), ms(2024, 1, 31, 13, 5, 9) + 999,
    ms(2024, 3, 31, 0, 59, 59), ms(2024, 3, 31, 1, 0, 0),        # Berlin springs forward
    ms(2024, 10, 27, 0, 59, 59), ms(2024, 10, 27, 1, 0, 0),      # Berlin falls back
    ms(2024, 3, 10, 9, 59, 59), ms(2024, 3, 10, 10, 0, 0),       # Los Angeles springs forward
    ms(2024, 11, 3, 8, 59, 59), ms(2024, 11, 3, 9, 0, 0),        # Los Angeles falls back
    ms(2024, 2, 4, 12, 0, 0),                                    # a Sunday
    ms(2024, 12, 31, 23, 30, 0), ms(2024, 2, 29, 7, 0, 0),
    ms(2040, 7, 1, 12, 0, 0),                                    # past 2038
    -500,                                                        # half a second before 1970
]


def main():
    for zone in ("Europe/Berlin", "America/Los_Angeles", "UTC"):
        for instant in INSTANTS:
            t = datetime.datetime.fromtimestamp(instant // 1000, ZoneInfo(zone))
            row = [zone, instant, t.hour * 3600 + t.minute * 60 + t.second, t.year, t.month, t.day,
                   t.year * 10000 + t.month * 100 + t.day, t.isoweekday() % 7,
                   t.strftime("%Y-%m-%d"), t.strftime("%H:%M:%S")]
            print("\t".join(str(c) for c in row))


main()
