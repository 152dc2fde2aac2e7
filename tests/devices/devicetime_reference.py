#!/usr/bin/python3
"""Instrument clock texts for instants read from stdin (ms since 1970, one per line), in the zone argv[1].

Prints per instant: the UTC clock text, the local clock text, the local wall-clock ms, and the instant (ms)
that wall time stands for with fold=0: in the repeated autumn hour the earlier of the two. A clock text is
the whole seconds as four bytes, least significant first, in lower-case hex; "ffffffff" below 0 or above
2147483646.
"""
import sys
from datetime import datetime, timedelta, timezone
from zoneinfo import ZoneInfo


def clock_text(ms):
    if ms < 0:
        return "ffffffff"
    seconds = ms // 1000
    if seconds > 2147483646:
        return "ffffffff"
    return seconds.to_bytes(4, "little").hex()


def main():
    zone = ZoneInfo(sys.argv[1])
    epoch = datetime(1970, 1, 1, tzinfo=timezone.utc)
    for line in sys.stdin:
        line = line.strip()
        if not line:
            continue
        ms = int(line)
        instant = epoch + timedelta(milliseconds=ms)
        offset = instant.astimezone(zone).utcoffset()
        local_ms = ms + (offset.days * 86400 + offset.seconds) * 1000
        wall = instant.astimezone(zone).replace(tzinfo=None)
        first = wall.replace(tzinfo=zone, fold=0).utcoffset()
        earlier_ms = local_ms - (first.days * 86400 + first.seconds) * 1000
        print(f"{clock_text(ms)}\t{clock_text(local_ms)}\t{local_ms}\t{earlier_ms}")


if __name__ == "__main__":
    main()
