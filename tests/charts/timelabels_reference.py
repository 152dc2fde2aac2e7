"""Absolute time labels of the graph axis and the cursor tip, one row per input line 'zone seconds withSeconds':
the label's two lines and the tip's date-time, '|' apart."""
import os
import sys
import time

for line in sys.stdin:
    zone, seconds, with_seconds = line.split()
    os.environ["TZ"] = zone
    time.tzset()
    t = time.localtime(int(seconds))
    clock = str(int(time.strftime("%H", t))) + time.strftime(":%M", t)
    if with_seconds == "1":
        clock += time.strftime(":%S", t)
    day = time.strftime("%b ", t) + str(int(time.strftime("%d", t)))
    print(clock + "|" + day + "|" + day + " " + clock)
