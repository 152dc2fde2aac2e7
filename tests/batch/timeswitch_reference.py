#!/usr/bin/python3
"""Reference delays of time-switch cases, one tab-separated row per switch entry.

Fields: entry second of day, then one field per case, then "=", then each case's delay in seconds.
A case is a comma-separated list of time values: a number of seconds (decimals allowed), or a window
"wT1:T2:S". The delay is found by brute force with datetime: every time of day that a value stands for
(a window: T1, T1+S, ... up to T2, counted past midnight when T1 lies after T2) is placed on the entry's day
and moved a day on while it is not strictly after the entry; the case waits for the nearest.
"""
import datetime
import decimal
import random

DAY = 86400
BASE = datetime.datetime(2026, 3, 10)


def whole(text):
    return int(decimal.Decimal(text).quantize(decimal.Decimal(1), rounding=decimal.ROUND_HALF_UP))


def times_of(value):
    if not value.startswith("w"):
        return [whole(value) % DAY]
    t1, t2, step = (whole(p) for p in value[1:].split(":"))
    start, end = t1 % DAY, t2 % DAY
    if step <= 0 or start == end:
        return [start]
    if start > end:
        end += DAY
    return sorted({t % DAY for t in range(start, end + 1, step)})


def delay(entry, value_list):
    at = BASE + datetime.timedelta(seconds=entry)
    best = None
    for value in value_list.split(","):
        for t in times_of(value):
            when = BASE + datetime.timedelta(seconds=t)
            while when <= at:
                when += datetime.timedelta(days=1)
            seconds = int((when - at).total_seconds())
            best = seconds if best is None else min(best, seconds)
    return best


FIXED = [
    (36000, ["28800", "72000"]),                      # 10:00 with cases at 08:00 and 20:00
    (36000, ["36000"]),                               # a case at the entry time waits a full day
    (36000, ["72000", "72000"]),                      # equal delays
    (36000, ["28800,39600,72000"]),                   # several values: the nearest
    (37800, ["w28800:64800:3600"]),                   # 10:30 in 08:00-18:00 step 1 h: 11:00
    (39600, ["w28800:64800:3600"]),                   # 11:00: 12:00
    (63000, ["w28800:64800:3600"]),                   # 17:30: 18:00
    (68400, ["w28800:64800:3600"]),                   # 19:00: 08:00 next day
    (64200, ["w28800:64800:7000"]),                   # 17:50, step 7000: beyond the end, 08:00
    (84600, ["w79200:7200:3600"]),                    # 23:30 in 22:00-02:00: 00:00
    (5400, ["w79200:7200:3600"]),                     # 01:30: 02:00
    (43200, ["w79200:7200:3600"]),                    # 12:00: 22:00
    (43200, ["w28800:64800:0"]),                      # step 0: the start
    (5000, ["w79200:7000:3600"]),                     # after midnight, a step point beyond the end: the start
    (50000, ["90000", "-3600", "3600.5", "-0.5"]),    # beyond a day, negative, rounded halves
    (1000, ["w-7200:3600:1800"]),                     # a negative start counts back from midnight
]


def main():
    rng = random.Random(20261215)
    rows = list(FIXED)
    for _ in range(150):
        cases = []
        for _ in range(rng.randint(1, 4)):
            values = []
            for _ in range(rng.randint(1, 3)):
                if rng.random() < 0.4:
                    values.append("w%d:%d:%d" % (rng.randrange(DAY), rng.randrange(DAY), rng.choice([0, 60, 900, 3600, 7000])))
                else:
                    values.append(str(rng.randrange(-DAY, 2 * DAY)))
            cases.append(",".join(values))
        rows.append((rng.randrange(DAY), cases))
    for entry, cases in rows:
        print("\t".join([str(entry)] + cases + ["="] + [str(delay(entry, c)) for c in cases]))


main()
