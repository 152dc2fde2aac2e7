#!/usr/bin/python3
"""What an input field of a batch window writes, computed with decimal arithmetic.

Rows:  <minimum> <maximum> <step> <actions> <writes>
Actions are separated by "|": "up", "down", or "=" and a typed entry. Writes are separated by "|", the first
being the start value the field writes when it is made.

Batch numbers have three decimals at most and drop trailing zero decimals after every operation, so every
result here is brought into that normal form.
"""
import re
from decimal import Decimal, ROUND_HALF_UP

NUMBER = re.compile(r"\s*([+-]?(\d+\.?\d*|\.\d+)([eE][+-]?\d+)?)")


def normal(value):
    """Rounded half away from zero to three decimals, trailing zero decimals dropped."""
    value = value.quantize(Decimal("0.001"), rounding=ROUND_HALF_UP)
    text = format(value, "f")
    if "." in text:
        text = text.rstrip("0").rstrip(".")
    return Decimal(text)


def read(text):
    """A typed entry as the field reads it: nothing for "" and "-", else the leading number or 0."""
    text = text.strip()
    if text in ("", "-"):
        return None
    match = NUMBER.match(text)
    return normal(Decimal(match.group(1))) if match else Decimal(0)


def text_of(value):
    return format(value, "f")


def run(minimum, maximum, step, actions):
    lo, hi, st = (normal(Decimal(x)) for x in (minimum, maximum, step))
    value = lo
    writes = [text_of(value)]
    for action in actions:
        if action in ("up", "down"):
            candidate = normal(value + st if action == "up" else value - st)
            if (candidate <= hi) if action == "up" else (candidate >= lo):
                value = candidate
                writes.append(text_of(value))
            continue
        entry = read(action[1:])
        if entry is None:
            continue
        if entry < lo:
            value = lo
        elif entry > hi:
            value = hi
        elif st == 0:
            value = entry
        else:
            value = normal(entry - normal(normal(entry - lo) % st))
        writes.append(text_of(value))
    return writes


CASES = [
    ("0", "10", "0.5", ["up", "up", "down", "down", "down"]),
    ("0", "10", "0.5", ["=9.5", "up", "up", "up"]),
    ("0", "10", "0.5", ["=3.7", "=12", "=-1", "=10", "=0.25"]),
    ("1", "9", "2", ["=4", "=8", "=9", "=1.5", "up", "down", "down"]),
    ("-1.5", "1.5", "0.25", ["down", "up", "up", "=-0.3", "=1.49", "=-2"]),
    ("0", "1", "0.001", ["up", "up", "=0.0016", "=0.9999"]),
    ("0", "100", "0.1", ["=33.333", "up", "=abc", "= 7.25 ", "=1e1", "=2x"]),
    ("0", "10", "0.5", ["=", "=-", "= - ", "up"]),
    ("0", "10", "0", ["=3.7", "=12", "=-1", "up", "down"]),
    ("2", "3", "1", ["up", "up", "down", "down", "down"]),
]

for minimum, maximum, step, actions in CASES:
    print("\t".join([minimum, maximum, step, "|".join(actions), "|".join(run(minimum, maximum, step, actions))]))
