#!/usr/bin/python3
"""Local times in the zone of TZ.

  <ms>...              the calendar time of each instant as ISO text with microseconds, one a line
  --name <seconds>     the batch commands' export file name for that second, without extension
"""
import datetime
import sys
import time

if sys.argv[1] == "--name":
    print("QuorvantelExportFile " + time.strftime("%Y-%m-%d %H_%M_%S", time.localtime(int(sys.argv[2]))))
else:
    for arg in sys.argv[1:]:
        ms = int(arg)
        local = datetime.datetime.fromtimestamp(ms // 1000).replace(microsecond=(ms % 1000) * 1000)
        print(local.isoformat(timespec="microseconds"))
