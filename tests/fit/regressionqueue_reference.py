#!/usr/bin/python3
"""Fits both light-curve models to the points on stdin ("x ..." on the first line, "y ..." on the second) with
scipy.optimize.curve_fit from the models' start values; prints the parameters of type 1, then of type 2, one
line each, numbers in repr form."""
import sys

import numpy as np
from scipy.optimize import curve_fit


def platt(x, a, b, c):
    return a * np.exp(-c * x) * (1 - np.exp(-b * x))


def tanh(x, a, b):
    return a * np.tanh(b * x)


def main():
    lines = sys.stdin.read().splitlines()
    x = np.array([float(v) for v in lines[0].split()])
    y = np.array([float(v) for v in lines[1].split()])
    for f, start in ((platt, [100.0, 0.002, 0.0005]), (tanh, [100.0, 0.002])):
        p, _ = curve_fit(f, x, y, p0=start, xtol=1e-15, ftol=1e-15, gtol=1e-15, maxfev=100000)
        print(" ".join(repr(float(v)) for v in p))


if __name__ == "__main__":
    main()
