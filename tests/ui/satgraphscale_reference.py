#!/usr/bin/python3
"""Reference scaling of pulse traces, written apart from the program, one tab-separated row per trace.

Rows:  <width> <height> <samples, comma-separated> <top> <bottom> <x:y of each point, comma-separated>
Divisions truncate toward zero as the program's integer arithmetic does; x is an unsigned division.
"""
import random


def tdiv(a, b):
    q = abs(a) // abs(b)
    return q if (a < 0) == (b < 0) else -q


def scale(samples):
    hi, lo = -32000, 32000
    for s in samples:
        hi = max(hi, s)
        lo = min(lo, s)
    while hi - lo < 300:
        hi += 1
        lo -= 1
    top = hi + tdiv(hi - lo, 10)
    bottom = lo - tdiv(top - lo, 10)
    return top, bottom


rng = random.Random(1774)
for case in range(60):
    n = rng.choice([0, 1, 2, 3, 17, 200, 1000])
    kind = case % 3
    if kind == 0:
        base = rng.randint(-3000, 3000)
        samples = [base + rng.randint(-40, 40) for _ in range(n)]
    elif kind == 1:
        samples = [rng.randint(-20000, 20000) for _ in range(n)]
    else:
        samples = [rng.randint(-2000000000, 2000000000) for _ in range(n)]
    width = rng.randint(1, 1600)
    height = rng.randint(1, 900)
    top, bottom = scale(samples)
    points = []
    if n >= 2:
        for k, v in enumerate(samples):
            x = (k * width) // (n - 1)
            y = height + tdiv((v - bottom) * height, bottom - top)
            points.append(f"{x}:{y}")
    print(f"{width}\t{height}\t{','.join(map(str, samples))}\t{top}\t{bottom}\t{','.join(points)}")
