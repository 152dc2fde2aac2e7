#!/usr/bin/python3
"""Reference cases for the batch language's decimal numbers, one tab-separated row per case on stdout.

Rows:  <op> <inputs...> <expected scaled> <expected decimals>   (numbers as scaled integer and decimals)
       fromtext <text> <scaled> <decimals>
       fromdouble <repr of a double> <scaled> <decimals>
       formatfixed <scaled> <decimals> <n> <text>
Exact operations come from `decimal` (ROUND_HALF_UP rounds half away from zero); Divide, Modulo and Power
from floats, x * 1000 rounded half away from zero, as the number type computes them.
"""
import decimal
import math
import random
import re
from decimal import Decimal, ROUND_DOWN, ROUND_HALF_UP

decimal.getcontext().prec = 400
NO_VALUE = -2147483648
LIMIT = 2147483647
LEADING_NUMBER = re.compile(r"[ \t\n\v\f\r]*([+-]?(?:\d+\.?\d*|\.\d+)(?:[eE][+-]?\d+)?)")


def value(scaled, decimals):
    return Decimal(scaled).scaleb(-decimals)


def normal(exact, decimals=3):
    """An exact decimal with at most `decimals` decimals in normal form, with the range rule."""
    scaled = int(exact.scaleb(decimals))
    while decimals > 0 and scaled % 10 == 0:
        scaled //= 10
        decimals -= 1
    if abs(scaled) > LIMIT:
        return NO_VALUE, decimals
    return scaled, decimals


def from_double(x):
    r = x * 1000
    if not math.isfinite(r) or abs(r) >= 2.0 ** 63:
        return NO_VALUE, 0
    return normal(Decimal(r).to_integral_value(ROUND_HALF_UP).scaleb(-3))


def as_float(scaled, decimals):
    x = float(scaled)
    for _ in range(decimals):
        x /= 10
    return x


def passed_on(a, b):
    if a[0] == NO_VALUE:
        return a
    if b[0] == NO_VALUE:
        return b
    return None


def add(a, b):
    return passed_on(a, b) or normal(value(*a) + value(*b))


def subtract(a, b):
    return passed_on(a, b) or normal(value(*a) - value(*b))


def multiply(a, b):
    return passed_on(a, b) or normal((value(*a) * value(*b)).quantize(Decimal("0.001"), ROUND_HALF_UP))


def equal(a, b):
    return passed_on(a, b) or (int(value(*a) == value(*b)), 0)


def less(a, b):
    return passed_on(a, b) or (int(value(*a) < value(*b)), 0)


def divide(a, b):
    if passed_on(a, b):
        return passed_on(a, b)
    if b[0] == 0:
        return NO_VALUE, 0
    return from_double(as_float(*a) / as_float(*b))


def modulo(a, b):
    if passed_on(a, b):
        return passed_on(a, b)
    if b[0] == 0:
        return NO_VALUE, 0
    x, y = as_float(*a), as_float(*b)
    q = math.trunc(x / y)
    if not -2 ** 31 <= q <= 2 ** 31 - 1:
        return from_double(math.fmod(x, y))
    return from_double(x - q * y)


def power(a, b):
    if passed_on(a, b):
        return passed_on(a, b)
    try:
        r = math.pow(as_float(*a), as_float(*b))
    except (ValueError, OverflowError):
        r = math.nan
    return from_double(r)


def format_fixed(a, n):
    if a[0] == NO_VALUE:
        return "-"
    q = value(*a).quantize(Decimal(1).scaleb(-n), ROUND_DOWN)
    if q == 0:
        q = q.copy_abs()
    return "{:f}".format(q)


def from_text(text):
    if text in ("", "-"):
        return NO_VALUE, None
    core = text.replace("- ", "-").replace("~", "")
    # The leading number, as atof reads it; no number at all reads as 0.
    match = LEADING_NUMBER.match(core)
    exact = Decimal(match.group(1)) if match else Decimal(0)
    if abs(exact) * 1000 >= 2 ** 63:
        return NO_VALUE, 0
    return normal(exact.quantize(Decimal("0.001"), ROUND_HALF_UP))


def numbers(rng):
    """Scaled integers near the range ends and near 0, and random ones, each with 0-3 decimals."""
    ends = [LIMIT, LIMIT - 1, LIMIT - 999, -LIMIT, -LIMIT + 1, -LIMIT + 999, 0, 1, -1, 5, -5, 10, 999, -1000]
    out = [(s, d) for s in ends for d in (0, 3)]
    for _ in range(90):
        magnitude = rng.choice([10, 1000, 10 ** 6, 10 ** 9, LIMIT])
        out.append((rng.randint(-magnitude, magnitude), rng.randint(0, 3)))
    out += [(150, 2), (15, 1), (3000, 3), (NO_VALUE, 2)]
    return out


def texts(rng):
    out = ["1.5", "- 1.5", "~12", "x", "1.0005", "-1.0005", "12.3456", "1e3", "007", " 42", "+2.5", "-0",
           "3.", ".25", "2147483.647", "2147483.648", "-2147483.647", "1e-4", "9e99", "1,5", "12abc", "- 2.5"]
    for _ in range(60):
        whole = rng.randint(0, 2147482)
        frac = "".join(rng.choice("0123456789") for _ in range(rng.randint(0, 6)))
        tail = frac[3:]
        if tail and set(tail[1:]) <= {"0"} and tail[0] == "5":
            continue  # a tie beyond three decimals follows the binary double, not the decimal text
        sign = rng.choice(["", "-", "- "])
        out.append(sign + str(whole) + ("." + frac if frac else ""))
    return out


def doubles(rng):
    out = [2.5, -2.5, 1.0 / 3, 2.0 / 3, 2147483647.5, 2147483647.0, 0.0, -0.0005, 0.0005, 1e300, -1e300,
           math.inf, math.nan, 2147483.6475, -2147483.6474]
    for _ in range(60):
        out.append(rng.uniform(-2147483.6, 2147483.6))
    for _ in range(20):
        out.append(rng.randint(-2147483647, 2147483647) / 1000 + rng.choice([0.0005, -0.0005, 0.0]))
    return out


# The worked examples of the number type, as (scaled, decimals) pairs.
EXAMPLES = {
    "add": [((25, 1), (5, 1)), ((125, 2), (1, 1)), ((1, 1), (2, 1)), ((2147483647, 3), (1, 3)),
            ((2147483647, 3), (0, 0))],
    "subtract": [((25, 1), (5, 1)), ((-2147483647, 3), (1, 3))],
    "multiply": [((15, 1), (225, 2)), ((125, 2), (125, 2)), ((-125, 2), (125, 2)), ((-5, 2), (1, 2)),
                 ((333, 3), (333, 3)), ((25, 1), (4, 0)), ((5, 1), (2, 3))],
    "divide": [((15, 1), (225, 2)), ((10, 0), (4, 0)), ((1, 0), (3, 0)), ((2, 0), (3, 0)), ((7, 0), (0, 0)),
               ((0, 0), (5, 0))],
    "modulo": [((75, 1), (2, 0)), ((-7, 0), (3, 0)), ((7, 0), (-3, 0)), ((10, 0), (25, 1)), ((1, 0), (0, 2))],
    "power": [((2, 0), (10, 0)), ((2, 0), (5, 1)), ((2, 0), (-1, 0)), ((-8, 0), (5, 1))],
    "equal": [((150, 2), (15, 1)), ((15, 1), (1, 0))],
    "less": [((15, 1), (150, 2)), ((150, 2), (15, 1))],
}


def main():
    rng = random.Random(20240131)
    rows = []
    nums = numbers(rng)
    ops = {"add": add, "subtract": subtract, "multiply": multiply, "equal": equal, "less": less,
           "divide": divide, "modulo": modulo, "power": power}
    for name, fn in ops.items():
        pairs = [(rng.choice(nums), rng.choice(nums)) for _ in range(150)]
        if name == "power":
            small = [(s, d) for s, d in nums if abs(value(s, d)) < 50] + [(2, 0), (-2, 0), (5, 1), (-15, 1)]
            pairs = [(rng.choice(small), rng.choice(small)) for _ in range(150)]
        for a, b in EXAMPLES[name] + pairs:
            r = fn(a, b)
            rows.append([name, a[0], a[1], b[0], b[1], r[0], r[1]])
    for t in texts(rng):
        r = from_text(t)
        rows.append(["fromtext", t, r[0], "any" if r[1] is None else r[1]])
    for x in doubles(rng):
        r = from_double(x)
        rows.append(["fromdouble", repr(x), r[0], r[1]])
    for a in nums:
        for n in (0, 1, 2, 3):
            rows.append(["formatfixed", a[0], a[1], n, format_fixed(a, n)])
    for row in rows:
        print("\t".join(str(c) for c in row))


main()
