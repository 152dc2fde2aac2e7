"""Builds the older generation's files for the importer tests and the records expected from them.

usage: olderfiles_fixture.py OUTDIR ZONE
Writes textexport.csv, karsel.csv and chart.tcf (cp1252, struct big-endian words) and, for each, a .tsv of the
expected entries in data-set order:
  P time number F Fm' PAR temperature etr-factor depth mark fo-measure extended Fo'
(neither file holds Fo': '~' when the record estimates it from its reference pair, else '-')
  S time kind description text
  M time number interval value
Times are milliseconds since 1970 of the local date-times in ZONE with fold=0; '-' is a missing value.
"""
import struct
import sys
from datetime import datetime, timedelta
from fractions import Fraction
from pathlib import Path
from zoneinfo import ZoneInfo

OUT = Path(sys.argv[1])
ZONE = ZoneInfo(sys.argv[2])


def local_ms(year, month, day, hour=0, minute=0, second=0):
    naive = datetime(year, month, day) + timedelta(hours=hour, minutes=minute, seconds=second)
    return int(naive.replace(tzinfo=ZONE, fold=0).timestamp()) * 1000


def half_away(x):
    x = Fraction(x)
    whole = int(abs(x) + Fraction(1, 2))
    return whole if x >= 0 else -whole


def etr_factor(par, f, fm, etr):
    """The factor as the record stores it: a factor of 0 counts as 84."""
    factor = etr_factor_from_etr(par, f, fm, etr)
    return factor if factor else 84


def etr_factor_from_etr(par, f, fm, etr):
    if fm == 0:
        return 0
    y = half_away(1000 - Fraction(f * 1000, fm))
    if y == 0 or par == 0:
        return 0
    return half_away(Fraction(etr * 20000, par * y))


class Entries:
    def __init__(self):
        self.rows = []

    def sync(self, time, kind, description, text=""):
        self.rows.append((time, f"S\t{time}\t{kind}\t{description}\t{text}"))

    def pulse(self, time, number, f, fm, par, temp, etrf, depth, mark, fo, extended):
        cells = [time, number, f, fm, par, temp, etrf, depth, mark, int(fo), int(extended), "~" if extended and not fo else "-"]
        self.rows.append((time, "P\t" + "\t".join(str(c) for c in cells)))

    def sample(self, time, number, interval, value):
        self.rows.append((time, f"M\t{time}\t{number}\t{interval}\t{value}"))

    def write(self, name):
        # The data set keeps records of one time in the order they came.
        ordered = sorted(enumerate(self.rows), key=lambda r: (r[1][0], r[0]))
        (OUT / name).write_text("".join(line + "\n" for _, (_, line) in ordered), encoding="utf-8")


# --- text export --------------------------------------------------------------------------------------------
HEADER = "No. ,Mark,   H:M:S,  D.M.Y,F,Fm',Y(II),ETR,PAR,Temp,Ubat,n.u.,Temp2,qP,qN,NPQ"
HEADER19 = "No. ,Mark,    H:M:S,  D.M.Y,F,Fm',Y(II),ETR,PAR,Depth,Ubat,n.u.,Temp,qP,qN,NPQ"

# (number, mark, (h, m, s), (d, mo, y), F, Fm', ETR tenths, PAR, column 9 tenths, column 12 tenths), or a text
# line as it stands.
ROWS = [
    (21, "", (9, 59, 0), (12, 5, 98), 350, 1100, 100, 50, 234, 179),
    "'LC dark adapted",
    "'first remark",
    (1, "l", (10, 0, 0), (12, 5, 98), 300, 1200, 0, 0, 235, 180),
    (2, "", (10, 0, 20), (12, 5, 98), 400, 1000, 525, 250, 236, 181),
    (3, "A", (10, 0, 40), (12, 5, 98), 410, 990, 530, 300, 236, 181),
    "",
    (4, "", (10, 1, 0), (12, 5, 98), 420, 980, 540, 350, 236, 181),
    (5, "", (10, 1, 20), (12, 5, 98), 430, 970, 550, 400, 236, 181),
    (6, "", (10, 1, 40), (12, 5, 98), 440, 960, 560, 450, 236, 181),
    "7,,10:02:00",
    (7, "", (10, 2, 0), (12, 5, 98), 450, 950, 570, 500, 236, 181),
    (8, "", (10, 2, 20), (12, 5, 98), 460, 940, 580, 550, 236, 181),
    (9, "", (10, 2, 40), (12, 5, 98), 470, 930, 590, 600, 236, 181),
    (10, "", (10, 3, 0), (12, 5, 98), 480, 920, 600, 650, 236, 181),
    "'IC after",
    (11, "i", (11, 0, 0), (12, 5, 98), 310, 1190, 0, 0, 237, 182),
    (12, "", (11, 0, 20), (12, 5, 98), 420, 1010, 100, 50, 237, 182),
    (13, "f", (11, 0, 40), (12, 5, 98), 320, 1180, 0, 0, 237, 182),
    (22, "l", (13, 0, 0), (12, 5, 98), 300, 1200, 0, 0, 235, 180),
    (23, "", (13, 0, 20), (12, 5, 98), 400, 1000, 525, 250, 236, 181),
    (24, "f", (13, 0, 40), (12, 5, 98), 320, 1180, 0, 0, 237, 182),
    (14, "", (0, 0, 0), (0, 0, 0), 500, 1000, 100, 100, 200, 150),
    (15, "", (12, 0, 0), (1, 2, 81), 500, 1000, 100, 100, 200, 150),
    (16, "", (12, 0, 0), (1, 2, 80), 500, 1000, 100, 100, 200, 150),
    (17, "", (2, 30, 0), (25, 10, 98), 500, 1000, 100, 100, 200, 150),
    (18, "", (2, 30, 0), (29, 3, 98), 500, 1000, 100, 100, 200, 150),
    (19, "x", (12, 0, 0), (31, 2, 98), 500, 1000, 100, 100, 200, 150),
    "'dropped at the end",
]


def tenths(v):
    return f"{'-' if v < 0 else ''}{abs(v) // 10}.{abs(v) % 10}"


def text_export(name, karsel):
    lines = [HEADER19 if karsel else HEADER]
    e = Entries()
    ref = None
    first = True
    lc = ic = False
    lcn = icn = 0
    prev = 0
    remarks = []
    for row in ROWS:
        if isinstance(row, str):
            lines.append(row)
            if row.startswith("'"):
                remarks.append(row[1:])
            continue
        no, mark, (h, mi, s), (d, mo, y), f, fm, etr, par, col9, col12 = row
        lines.append(f"{no:3},{mark:4},{h:2}:{mi:02}:{s:02},{d:02}.{mo:02}.{y:02},{f},{fm},0.500,{tenths(etr)},"
                     f"{par},{tenths(col9)},3.2,0,{tenths(col12)},0.1,0.2,0.3")
        if (d, mo, y) == (0, 0, 0):
            d, mo, y = 1, 1, 2000
        elif y <= 1899:
            y += 1900 if y > 80 else 2000
        try:
            t = local_ms(y, mo, d, h, mi, s)
        except ValueError:
            continue
        m = mark[0] if mark else " "
        fo = m in "lqfi"
        if fo:
            ref = (f, fm)
        temp = col12 if karsel else col9
        depth = col9 if karsel else "-"
        record = (t, no, f, fm, par, temp, etr_factor(par, f, fm, etr), depth, m, fo, ref is not None)
        if first:
            e.sync(t - 1000, 0, "Chart start")
        end = None
        if fo:
            if lc:
                end = (prev + 1000, 3, "Light Curve end")
            if ic:
                end = (prev + 1000, 5, "Induction Curve end")
            lc = ic = False

            def take(prefix):
                for i, r in enumerate(remarks):
                    if r.startswith(prefix):
                        return remarks.pop(i)
                return ""
            if m == "l":
                e.sync(t - 1000, 2, "Light Curve start", take("LC "))
                lc, lcn = True, 1
            elif m in "iq":
                e.sync(t - 1000, 4, "Induction Curve start", take("IC "))
                ic, icn = True, 1
        else:
            if lc:
                lcn += 1
                if lcn == 9:
                    end, lc = (t + 1000, 3, "Light Curve end"), False
            if ic:
                icn += 1
                if icn == 12:
                    end, ic = (t + 1000, 5, "Induction Curve end"), False
        for r in remarks:
            e.sync(t, 11, "", r)
        remarks = []
        e.pulse(*record)
        if end:
            e.sync(*end)
        prev = t
        first = False
    (OUT / f"{name}.csv").write_bytes("".join(l + "\r\n" for l in lines).encode("cp1252"))
    e.write(f"{name}.tsv")


# --- chart file ---------------------------------------------------------------------------------------------
# (title, [(F, Fm', ETR tenths, time word, PAR)], spacing, [trace words])
CHARTS = [
    ("LC 12.05.98 10:30:00", [(300, 1200, 0, 0, 0), (400, 1000, 525, 20, 250)], 5, [0x1234, 0x9000, 0x1000, 0x1100]),
    ("plain", [(400, 0, 10, 3, 100)], 1, []),
    ("IC 03.04.15 08:00:00 Übung", [(400, 900, 10, 1, 0)], 2, [0, 0x1005, 0x8FFF]),
    ("no year 01.01.25", [], 1, []),
    ("repeated 25.10.98 02:30:00", [(500, 1000, 100, 0, 100)], 1, []),
    ("gap 29.03.98 02:30:00", [(500, 1000, 100, 0, 100)], 1, []),
] + [(f"record {k}", [], 1, []) for k in range(6, 25)] + [
    ("late", [(500, 1000, 100, 0, 100)], 1, []),
    # No calendar time: the record index's default date, and one warning for both.
    ("bad date 31.02.98 10:00:00", [(500, 1000, 100, 0, 100)], 1, []),
    ("bad hour 12.05.98 24:10:00", [], 1, []),
]


def chart_file():
    import re
    date_re = re.compile(r"(^| )[0-3]?[0-9]\.[0-1]?[0-9]\.[19][0-9]($| )")
    time_re = re.compile(r"(^| )[0-2]?[0-9]:[0-5]?[0-9]:[0-5]?[0-9]($| )")
    data = bytearray(struct.pack(">H", len(CHARTS)))
    e = Entries()
    e.sync(0, 12, "Device Nr: #1, Quorvantel-2 TOV")
    number = 1
    for k, (title, pulses, spacing, trace) in enumerate(CHARTS):
        data += title.encode("cp1252") + b"\0" + struct.pack(">B", len(pulses))
        for f, fm, etr, tw, par in pulses:
            data += struct.pack(">9H", f, fm, 0, etr, 0, 0, 0, tw, par)
        data += struct.pack(">BH", spacing, len(trace)) + b"".join(struct.pack(">H", w) for w in trace)
        default = 1, k % 12 + 1, 2000 + k // 12, k, 0, 0
        day, month, year, hour, minute, second = default
        valid = True
        m = date_re.search(title)
        if m:
            d, mo, y = (int(p) for p in m.group().strip().split("."))
            day, month, year = d, mo, y + (1900 if y > 50 else 2000)
            try:
                datetime(year, month, day)
            except ValueError:
                valid = False
        m = time_re.search(title)
        if m:
            hour, minute, second = (int(p) for p in m.group().strip().split(":"))
            valid = valid and hour < 24
        if not valid:
            day, month, year, hour, minute, second = default
        start = local_ms(year, month, day, hour, minute, second)
        e.sync(start, 0, "Chart start", "Imported Quorvantel-2 Chart: " + title)
        base = start + 1
        if title.startswith("LC"):
            e.sync(base, 2, "Light Curve start", "Imported Quorvantel-2 Light Curve: " + title)
            base = start + 2
        elif title.startswith("IC"):
            e.sync(base, 4, "Induction Curve start", "Imported Quorvantel-2 Induction Curve: " + title)
            base = start + 2
        latest = base
        for f, fm, etr, tw, par in pulses:
            t = base + 10 * tw + 1
            e.pulse(t, number, f, fm, par, "-", etr_factor(par, f, fm, etr), "-", "A", False, False)
            number += 1
            latest = max(latest, t)
        for i, w in enumerate(trace):
            if i == 0:
                continue
            t = base + i * spacing * 10
            latest = max(latest, t)
            e.sample(t, number, spacing * 10, (w & 0x7FFF) - 4096)
        if title.startswith("LC"):
            e.sync(latest, 3, "Light Curve end")
            latest += 1
        elif title.startswith("IC"):
            e.sync(latest, 5, "Induction Curve end")
            latest += 1
        e.sync(latest + 1, 1, "Chart end")
    (OUT / "chart.tcf").write_bytes(bytes(data))
    e.write("chart.tsv")


OUT.mkdir(parents=True, exist_ok=True)
text_export("textexport", False)
text_export("karsel", True)
chart_file()
