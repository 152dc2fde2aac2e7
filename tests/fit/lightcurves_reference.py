#!/usr/bin/python3
"""Light curves and their least-squares fits by scipy.optimize.least_squares (method 'lm'), from the models'
start values with the analytic Jacobian. Prints one line per curve:
"<name>|<type>|<x ...>|<y ...>|<fitted parameters ...>|<sum of squares>", numbers in repr form.
"""
import numpy as np
from scipy.optimize import least_squares

PAR13 = [0, 5, 20, 50, 100, 150, 200, 300, 450, 600, 800, 1000, 1200]

# name, type, true parameters, PAR values, noise (standard deviation of ETR), seed
CURVES = [
    ("platt 13 points",          1, (80.0, 0.004, 0.0002),  PAR13,                          0.4, 1),
    ("platt 8 points",           1, (120.0, 0.002, 0.0005), [10, 40, 90, 160, 250, 400, 700, 1100], 0.6, 2),
    ("platt 4 points",           1, (60.0, 0.005, 0.0003),  [20, 100, 400, 1000],           0.2, 3),
    ("platt strongly inhibited", 1, (300.0, 0.01, 0.004),   PAR13,                          0.5, 4),
    ("tanh 13 points",           2, (45.0, 0.006),          PAR13,                          0.4, 5),
    ("tanh 10 points",           2, (150.0, 0.0015),        [5, 25, 60, 120, 200, 330, 500, 700, 950, 1250], 1.0, 6),
    ("tanh 4 points",            2, (30.0, 0.01),           [25, 75, 300, 900],             0.3, 7),
    ("tanh 6 points, no noise",  2, (70.0, 0.003),          [15, 60, 150, 350, 700, 1300],  0.0, 8),
]

START = {1: [100.0, 0.002, 0.0005], 2: [100.0, 0.002]}


def platt(p, x):
    a, b, c = p
    return a * np.exp(-c * x) * (1 - np.exp(-b * x))


def platt_jacobian(p, x):
    a, b, c = p
    eb, ec = np.exp(-b * x), np.exp(-c * x)
    return np.column_stack([ec * (1 - eb), a * x * np.exp(-(b + c) * x), -a * x * ec * (1 - eb)])


def tanh(p, x):
    a, b = p
    return a * np.tanh(b * x)


def tanh_jacobian(p, x):
    a, b = p
    t = np.tanh(b * x)
    return np.column_stack([t, a * x * (1 - t * t)])


MODELS = {1: (platt, platt_jacobian), 2: (tanh, tanh_jacobian)}


def main():
    for name, kind, truth, par, noise, seed in CURVES:
        f, jac = MODELS[kind]
        x = np.array(par, dtype=float)
        rng = np.random.default_rng(seed)
        y = f(truth, x) + noise * rng.standard_normal(len(x))
        fit = least_squares(lambda p: f(p, x) - y, START[kind], jac=lambda p: jac(p, x), method="lm",
                            xtol=1e-15, ftol=1e-15, gtol=1e-15, max_nfev=100000)
        r = f(fit.x, x) - y
        fields = [name, str(kind), " ".join(map(repr, x.tolist())), " ".join(map(repr, y.tolist())),
                  " ".join(map(repr, fit.x.tolist())), repr(float(r @ r))]
        print("|".join(fields))


if __name__ == "__main__":
    main()
