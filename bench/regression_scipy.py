#!/usr/bin/python3
"""The reference side of bench/regression_bench.cpp: scipy.optimize.least_squares (method 'lm', the models'
start values, analytic Jacobian) on the curves given on stdin, one per line "<type>|<x ...>|<y ...>".
Prints per curve "<microseconds per fit>|<parameters ...>".
"""
import os
import sys
import timeit

import numpy as np
from scipy.optimize import least_squares

# The models, their Jacobians and start values are those of the fit tests' reference.
sys.dont_write_bytecode = True  # nothing is written beside the reference
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "fit"))
from lightcurves_reference import MODELS, START  # noqa: E402

for line in sys.stdin.read().splitlines():
    kind, xs, ys = line.split("|")
    f, jac = MODELS[int(kind)]
    x = np.array(xs.split(), dtype=float)
    y = np.array(ys.split(), dtype=float)
    fit = lambda: least_squares(lambda p: f(p, x) - y, START[int(kind)], jac=lambda p: jac(p, x), method="lm")
    runs = 200
    seconds = min(timeit.repeat(fit, number=runs, repeat=5)) / runs
    print("%.3f|%s" % (seconds * 1e6, " ".join(repr(v) for v in fit().x.tolist())))
