#!/usr/bin/python3
"""Reference results of the Str and Math commands, one case a line, fields separated by tabs:
the command, its inputs, then the expected result. "-" is a number without value; "unchanged" means that
the command must leave its target as it was."""
import math
from decimal import Decimal, ROUND_HALF_UP


def number_text(x):
    """A batch number: rounded half away from zero to three decimals, trailing zero decimals dropped."""
    if x is None or math.isnan(x) or math.isinf(x):
        return "-"
    d = Decimal(x).quantize(Decimal("0.001"), ROUND_HALF_UP)
    if abs(d) > Decimal("2147483.647"):
        return "-"
    text = format(d, "f")
    if "." in text:
        text = text.rstrip("0").rstrip(".")
    return "0" if text == "-0" else text


def guarded(f):
    try:
        return f()
    except (ValueError, ZeroDivisionError, OverflowError):
        return None


rows = []
for v, x in [("2", "10"), ("2", "0.5"), ("9", "0.5"), ("1.5", "2"), ("10", "-2"), ("-8", "0.5"), ("2", "31"),
             ("0", "0"), ("3.7", "1.25")]:
    rows.append(("Pow", v, x, number_text(guarded(lambda: math.pow(float(v), float(x))))))
for v, x in [("8", "2"), ("100", "10"), ("2", "10"), ("0.5", "2"), ("0", "10"), ("-1", "10"), ("5", "1"),
             ("1", "1"), ("1000", "2.718")]:
    rows.append(("Log", v, x, number_text(guarded(lambda: math.log(float(v)) / math.log(float(x))))))
for v, n in [("2.346", "2"), ("-2.346", "2"), ("2.5", "0"), ("-2.5", "0"), ("1.005", "2"), ("-1.005", "2"),
             ("0.125", "2"), ("7.125", "5"), ("2.346", "-1"), ("0.4", "0"), ("1234.5", "0")]:
    if int(n) < 0:
        result = "-"
    else:
        result = number_text(Decimal(v).quantize(Decimal(1).scaleb(-int(n)), ROUND_HALF_UP))
    rows.append(("Round", v, n, result))

for n in ["0", "10", "255", "256", "4660", "-1", "-256", "-257", "1000"]:
    rows.append(("AppendHex", n, format(int(n) % 256, "02x")))
for n in ["0", "4660", "65535", "65536", "-1", "-2", "100000"]:
    rows.append(("AppendHex16", n, format(int(n) % 65536, "04x")))
for t in ["0", "59", "60", "3599", "3725", "86399", "90000", "360000"]:
    s = int(t)
    rows.append(("AppendTimeOfDay", t, "%d:%02d:%02d" % (s // 3600, s % 3600 // 60, s % 60)))
for text in ["AB", "a", "0", "x y", "\u00e4"]:
    rows.append(("AppendHexText", text, "".join("%02x" % (ord(c) & 0xFF) for c in text)))
for text, start, length in [("1a2b3c", 0, 2), ("1a2b3c", 2, 4), ("1A2B3C", 0, 6), ("ffff", 0, 4), ("7fffff", 0, 6),
                            ("00ff", 1, 3), ("1a2b3c", 4, 3), ("abc", 3, 1), ("1a2b", -1, 2)]:
    if start < 0 or len(text) < start + length:
        result = "unchanged"
    else:
        result = str(int(text[start:start + length], 16))
    rows.append(("ParseHex", text, str(start), str(length), result))

# Math.Rnd's own generator from seed 1: state * 214013 + 2531011, bits 16 to 30, divided by 32767.
state = 1
for i in range(6):
    state = (state * 214013 + 2531011) & 0xFFFFFFFF
    rows.append(("Rnd", str(i), number_text((state >> 16 & 0x7FFF) / 32767)))

for row in rows:
    print("\t".join(row))
