#!/usr/bin/python3
"""Stored files of a stored-file fluorometer and what their downloads must give.

  datasets_reference.py cases         a table of files, one line each: "case", its name, its progress steps,
                                      its datasets (separated by blanks) and the records they must give
                                      (separated by ";"), as "F 100 short" for a pulse with its tag, time and
                                      form, "S3 101 Light Curve end" for a sync of that kind, "other 0" for any
                                      other record; times in ms from the header's reading of 2026-06-01 12:00
                                      UTC on a UTC clock
  datasets_reference.py ZONE CLOCK    the file below for the zone and an instrument clock that keeps "local"
                                      wall-clock time or "utc"

The file: a header "N", then saturation pulses "F" at clock readings around the daylight-saving changes of
Berlin and New York in 2026, at the ends of the clock's range and with no time (ffffffff), one of them with
hundredths; a porometer record "P" with its pulse, a comment "T", a spectrum "S", an algae result "C" and a
dataset of a letter no model knows ("Q"). Every dataset is its type letter and its body in hex, built with
struct from the field table (length, time, measure number, mark, status, hundredths, F, Fm', Fo', PAR,
temperature, battery, ETR factor, oxygen, a gap, air humidity, X1, X2).

Prints three lines of tab-separated fields:
  sets    the datasets, type letter and body each
  steps   the progress steps: one per pulse (the one of "P" too), per header and per dataset of another
          letter; spectra, algae results, porometer measures and comments none
  times   the header's record time, then every pulse's, in ms: a local reading as zoneinfo's instant for
          that wall-clock time with fold=0 (the earlier of a repeated hour, the offset from before a skipped
          one), a UTC reading as it stands; a negative result, one of 2147483647 s or more, and ffffffff give 0
"""
import struct
import sys
from datetime import datetime, timedelta, timezone
from zoneinfo import ZoneInfo

EPOCH = datetime(1970, 1, 1, tzinfo=timezone.utc)
NO_TIME = 0xffffffff
# Wall-clock readings: the changes of New York (8 March, 1 November) and Berlin (29 March, 25 October), a
# summer noon, the first and the last second of the range, and none.
DAYS = ("2026-03-08", "2026-03-29", "2026-10-25", "2026-11-01")
HOURS = ("00:59:59", "01:30:00", "02:00:00", "02:30:00", "03:00:00", "03:30:00")
READINGS = ([int((datetime.fromisoformat(d + "T" + h).replace(tzinfo=timezone.utc) - EPOCH).total_seconds())
             for d in DAYS for h in HOURS]
            + [1782820800, 0, 2147483646, NO_TIME])
HEADER_READING = 1782820800 - 3600


def record_ms(reading, zone, local):
    if reading == NO_TIME:
        return 0
    if local:
        wall = datetime(1970, 1, 1) + timedelta(seconds=reading)
        seconds = int((wall.replace(tzinfo=zone, fold=0) - EPOCH).total_seconds())
    else:
        seconds = reading
    return 0 if seconds < 0 or seconds >= 2147483647 else seconds * 1000


def pulse(reading, number, status=0, hundredths=0, f=0x100, fm=0x300, samples=""):
    fields = struct.pack(">IIcBBhhhhhBBh", reading, number, b"A", status, hundredths, f, fm, 0x7fff,
                         0x10, 0xfa, 0x55, 0x0a, 0x11)
    tail = struct.pack(">Bhhh", 0, 0x22, 0x33, 0x44)
    body = (fields + tail).hex()
    return "%02x" % (len(body) + 2) + body + samples


def header(reading, file=1):
    return struct.pack(">IHHB", reading, 0, file, 2).hex() + b"Lab".hex().ljust(40, "0")


CLOCK = 1780315200   # 2026-06-01 12:00:00 UTC
NO_VALUE_WORD = -0x8000
HEAD = "N" + header(CLOCK, 9)
HEAD_RECORDS = ["S0 -5 Chart start", "S10 0 File Nr. 9 | File Dev. ID #2, LUN-TOV: Lab"]


def at(hundredths, status=0, **fields):
    return "F" + pulse(CLOCK, 7, status, hundredths, **fields)


# name, datasets, records
CASES = [
    ("a header alone: chart start before it, chart stop 5 ms after it", [HEAD],
     HEAD_RECORDS + ["S1 5 Chart stop"]),
    ("the first record after a header closes no curve; the next kind closes it, the file's end the other",
     [HEAD, at(0, 0x03), at(10, 0x04)],
     HEAD_RECORDS + ["F 0 short", "S3 1 Light Curve end", "F 100 short", "S3 101 Light Curve end",
                     "S1 105 Chart stop"]),
    ("bit 7 on the next light-curve kind opens a new curve",
     [HEAD, at(0, 0x83), at(10, 0x84)],
     HEAD_RECORDS + ["S2 -1 Light Curve start", "F 0 short", "S3 1 Light Curve end", "S2 99 Light Curve start",
                     "F 100 short", "S3 101 Light Curve end", "S1 105 Chart stop"]),
    ("induction-curve kinds 5 and 6 close the first; a record of no curve closes the second",
     [HEAD, at(0, 0x85), at(10, 0x06), at(20, 0x00)],
     HEAD_RECORDS + ["S4 -1 Induction Curve start", "F 0 short", "S5 1 Induction Curve end", "F 100 short",
                     "S5 101 Induction Curve end", "F 200 short", "S1 205 Chart stop"]),
    ("a comment is the last record time for the chart stop",
     [HEAD, at(0), "T" + struct.pack(">I", CLOCK + 2).hex() + "00" + b"note".hex()],
     HEAD_RECORDS + ["F 0 short", "S10 2000 #2: LUN-TOV | note", "S1 2005 Chart stop"]),
    ("an Fo/Fm record of two no-values keeps the next record short",
     [HEAD, at(0, 0x20, f=NO_VALUE_WORD, fm=NO_VALUE_WORD), at(10, 0x10)],
     HEAD_RECORDS + ["FO 0 short", "* 100 short", "S1 105 Chart stop"]),
    ("an Fo/Fm record with values makes the next ones extended",
     [HEAD, at(0, 0x20), at(10)],
     HEAD_RECORDS + ["FO 0 extended", "F 100 extended", "S1 105 Chart stop"]),
    ("samples of more than four characters give a graph, four none",
     [HEAD, at(0, samples="00010002"), at(10, samples="0001")],
     HEAD_RECORDS + ["F 0 short graph", "F 100 short", "S1 105 Chart stop"]),
    ("a porometer record and its pulse at one time",
     [HEAD, "P0e" + "0" * 12 + pulse(CLOCK, 7)],
     HEAD_RECORDS + ["other 0", "F 0 short", "S1 5 Chart stop"]),
    ("a dataset of an unknown letter takes a step and gives no record",
     [HEAD, "Qabcd", at(0)],
     HEAD_RECORDS + ["F 0 short", "S1 5 Chart stop"]),
    ("no header: the end closes no file", [at(0)], ["F 0 short"]),
]


def steps(sets):
    """One per header, per pulse (that of "P" too) and per dataset of an unknown letter."""
    return sum(1 for d in sets if d[0] not in "TSC")


def print_cases():
    for name, sets, records in CASES:
        print("\t".join(["case", name, str(steps(sets)), " ".join(sets), ";".join(records)]))


def main():
    if sys.argv[1] == "cases":
        print_cases()
        return
    zone, local = ZoneInfo(sys.argv[1]), sys.argv[2] == "local"
    sets = ["N" + header(HEADER_READING)]
    times = [record_ms(HEADER_READING, zone, local)]
    steps = 1
    for k, reading in enumerate(READINGS):
        hundredths = 37 if k == 1 else 0
        sets.append("F" + pulse(reading, k + 1, hundredths=hundredths))
        times.append(record_ms(reading, zone, local) + 10 * hundredths)
        steps += 1
    porometer = "0e" + "0" * 12
    sets.append("P" + porometer + pulse(1782820800 + 60, 99))
    times.append(record_ms(1782820800 + 60, zone, local))
    steps += 1
    sets += ["T" + struct.pack(">I", 1782820800 + 120).hex() + "00" + b"note".hex(),
             "S" + "0" * 24, "C" + "0" * 24, "Q" + "abcd"]
    steps += 1  # the "Q" dataset
    print("sets\t" + "\t".join(sets))
    print("steps\t%d" % steps)
    print("times\t" + "\t".join(str(t) for t in times))


if __name__ == "__main__":
    main()
