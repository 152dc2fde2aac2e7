#!/usr/bin/python3
"""The logger's clock readings (seconds since 1970, one a line on stdin) as the date and time of that instant
read as UTC: "%Y-%m-%d %H:%M:%S", whatever the zone of the process."""
import sys
from datetime import datetime, timedelta
from zoneinfo import ZoneInfo

utc = ZoneInfo("UTC")
epoch = datetime(1970, 1, 1, tzinfo=utc)
for line in sys.stdin:
    if line.strip():
        print((epoch + timedelta(seconds=int(line))).strftime("%Y-%m-%d %H:%M:%S"))
