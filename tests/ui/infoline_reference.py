#!/usr/bin/python3
"""Local stamps of instants around midnight, one tab-separated row each:  <ms since 1970 UTC> <stamp>

The instants are local midnight of a few dates, one millisecond before it and one after, in the time zone the
test runs in; the stamp is strftime('%Y-%m-%d %H:%M:%S') of the instant's local time.
"""
import time

for date in [(2026, 12, 15), (2027, 1, 1), (2028, 2, 29), (2026, 3, 29)]:
    midnight = int(time.mktime(date + (0, 0, 0, 0, 0, -1))) * 1000
    for ms in (midnight - 1, midnight, midnight + 1, midnight + 43_200_000 + 999):
        print(f"{ms}\t{time.strftime('%Y-%m-%d %H:%M:%S', time.localtime(ms // 1000))}")
