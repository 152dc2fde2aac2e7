#!/usr/bin/python3
"""The reference side of bench/regression_bench.cpp: scipy.optimize.least_squares (method 'lm', the models'
start values, analytic Jacobian) on the curves given on stdin, one per line "<type>|<x ...>|<y ...>".
Prints per curve "<microseconds per fit>|<parameters ...>".
"""
import sys
import timeit

import numpy as np
from scipy.optimize import least_squares

START = {1: [100.0, 0.002, 0.0005], 2: [100.0, 0.002]}


def platt(p, x):
    a, b, c = p
    return a * np.exp(-c * x) * (1 - np.exp(-b * x))


def platt_jacobian(p, x):
    a, b, c = p
    eb, ec = np.exp(-b * x), np.exp(-c * x)
    return np.column_stack([ec * (1 - eb), a * x * np.exp(-(b + c) * x), -a * x * ec * (1 - eb)])


def tanh(p, x):
    return p[0] * np.tanh(p[1] * x)


def tanh_jacobian(p, x):
    t = np.tanh(p[1] * x)
    return np.column_stack([t, p[0] * x * (1 - t * t)])


MODELS = {1: (platt, platt_jacobian), 2: (tanh, tanh_jacobian)}

for line in sys.stdin.read().splitlines():
    kind, xs, ys = line.split("|")
    f, jac = MODELS[int(kind)]
    x = np.array(xs.split(), dtype=float)
    y = np.array(ys.split(), dtype=float)
    fit = lambda: least_squares(lambda p: f(p, x) - y, START[int(kind)], jac=lambda p: jac(p, x), method="lm")
    runs = 200
    seconds = min(timeit.repeat(fit, number=runs, repeat=3)) / runs
    print("%.3f|%s" % (seconds * 1e6, " ".join(repr(v) for v in fit().x.tolist())))
