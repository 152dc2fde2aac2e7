#!/usr/bin/python3
"""Reference checks of the regression record, independent of the C++ code.

"split": every input line is "<data-file line>\\t<parameter> ...". Prints the line's fields as the csv module
splits them (';', doubled quotes, blanks after the separator skipped), joined by \\x1f, then on a line of its
own each parameter in '%.8e'.
"etrm": every input line is "a b c" of the Platt model; prints the maximum of a(1 - e^-bx)e^-cx over x >= 0.
"""
import csv
import math
import sys


def split():
    for line in sys.stdin.read().splitlines():
        text, params = line.split("\t")
        fields = next(csv.reader([text], delimiter=";", quotechar='"', doublequote=True, skipinitialspace=True))
        print("\x1f".join(fields))
        print(" ".join("%.8e" % float(p) for p in params.split()))


def etrm():
    from scipy.optimize import minimize_scalar
    for line in sys.stdin.read().splitlines():
        a, b, c = map(float, line.split())
        f = lambda x: -a * (1 - math.exp(-b * x)) * math.exp(-c * x)
        peak = math.log((b + c) / c) / b
        best = minimize_scalar(f, bounds=(0, 4 * peak), method="bounded", options={"xatol": 1e-9})
        print(repr(-best.fun))


{"split": split, "etrm": etrm}[sys.argv[1]]()
