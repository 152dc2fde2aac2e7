#!/usr/bin/python3
"""Light-curve models and their Jacobians by central differences, independent of the C++ code.

Input lines: "<type> <p1> <p2> [<p3>] | <x1> <x2> ...", type 1 Platt (a, b, c), type 2 Jassby-Platt (a, b).
Output per input line: "f <values>", then "d<j> <values>" for every parameter j, all in repr form.
"""
import math
import sys


def platt(p, x):
    a, b, c = p
    return a * math.exp(-c * x) * (1.0 - math.exp(-b * x))


def jassby_platt(p, x):
    a, b = p
    return a * math.tanh(b * x)


MODELS = {1: platt, 2: jassby_platt}


def central_difference(model, p, j, x):
    h = 1e-5 * max(abs(p[j]), 1e-9)
    up = list(p)
    down = list(p)
    up[j] += h
    down[j] -= h
    return (model(up, x) - model(down, x)) / (up[j] - down[j])


def main():
    for line in sys.stdin:
        if not line.strip():
            continue
        head, points = line.split("|")
        fields = head.split()
        model = MODELS[int(fields[0])]
        p = [float(v) for v in fields[1:]]
        xs = [float(v) for v in points.split()]
        print("f " + " ".join(repr(model(p, x)) for x in xs))
        for j in range(len(p)):
            print("d%d " % (j + 1) + " ".join(repr(central_difference(model, p, j, x)) for x in xs))


main()
