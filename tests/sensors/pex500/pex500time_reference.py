#!/usr/bin/python3
"""Light meter clock readings for lines read from stdin, in the zone argv[1].

"i ms" (an instant, ms since 1970): prints the clock text that sets the meter's clock to the local wall-clock
time of that instant: whole seconds as 8 lower-case hex digits, most significant first, "ffffffff" below 0 or
above 2147483646.
"w seconds" (a reading of the meter's local clock): prints the instant it stands for with fold=0 (in the
repeated autumn hour the earlier one, in the skipped spring hour the offset from before the change) in ms,
then that instant's local "%H:%M:%S" and "%Y-%m-%d".
"""
import sys
from datetime import datetime, timedelta, timezone
from zoneinfo import ZoneInfo


def main():
    zone = ZoneInfo(sys.argv[1])
    epoch = datetime(1970, 1, 1, tzinfo=timezone.utc)
    for line in sys.stdin:
        parts = line.split()
        if not parts:
            continue
        kind, number = parts[0], int(parts[1])
        if kind == "i":
            instant = epoch + timedelta(milliseconds=number)
            local = instant.astimezone(zone)
            wall = local.replace(tzinfo=timezone.utc) - epoch
            seconds = (wall.days * 86400 + wall.seconds)
            print("ffffffff" if seconds < 0 or seconds > 2147483646 else "%08x" % seconds)
        else:
            wall = datetime(1970, 1, 1) + timedelta(seconds=number)
            instant = wall.replace(tzinfo=zone, fold=0)
            ms = int((instant - epoch).total_seconds()) * 1000
            local = instant.astimezone(timezone.utc).astimezone(zone)
            print(ms, local.strftime("%H:%M:%S"), local.strftime("%Y-%m-%d"))


main()
