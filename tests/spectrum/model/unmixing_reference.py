"""Reference values of the algae unmixing.

  unmixing_reference.py mixes
      noisy mixes of well-separated references and the least-squares optimum of their shares (scipy's
      lsq_linear on the references normalised to the measured sum, bounds 0-1, a heavily weighted sum-to-one
      row); one tab-separated row: 12 reference values, 4 measured values, 3 optimum shares in per mille
  unmixing_reference.py chlorophyll  < rows of "S share referenceGain gain referenceChlorophyll referenceSum"
      the chlorophyll of each row: sqrt(2)^(referenceGain - gain) x a x referenceChlorophyll / referenceSum
      truncated toward zero, a = (S x share + 500) // 1000; the even part of the power is an exact power of two
  unmixing_reference.py exact  < rows of "12 reference values, 4 measured, gain, 3 reference gains,
                                  3 reference chlorophylls, 3 active flags"
      the whole calculation in Python's unbounded integers: one row "f0 f1 f2 error chl0 chl1 chl2" each, "-"
      for an inactive group's chlorophyll
"""
import math
import sys

import numpy as np


def mixes():
    from scipy.optimize import lsq_linear
    rng = np.random.default_rng(54)
    bases = [
        [[9000, 2500, 6000, 3000], [3000, 9000, 1500, 500], [1200, 2000, 4000, 9500]],
        [[20000, 3000, 12000, 4000], [4000, 18000, 2000, 1000], [2000, 3000, 9000, 21000]],
        [[5000, 600, 300, 200], [400, 5200, 500, 300], [300, 400, 600, 5400]],
    ]
    for refs in bases:
        refs = np.array(refs, dtype=float)
        for _ in range(12):
            shares = rng.dirichlet([1.5, 1.5, 1.5])
            total = rng.uniform(4000, 60000)
            normal = (refs / refs.sum(axis=1, keepdims=True)).T  # 4 x 3
            clean = normal @ shares * total
            noisy = np.maximum(0, np.round(clean * (1 + rng.normal(0, 0.02, 4))))
            s = noisy.sum()
            weight = 1e3 * s
            a = np.vstack([normal * s, weight * np.ones(3)])
            b = np.concatenate([noisy, [weight]])
            best = lsq_linear(a, b, bounds=(0, 1)).x
            row = [int(v) for v in refs.flatten()] + [int(v) for v in noisy] + [round(v * 1000) for v in best]
            print("\t".join(str(v) for v in row))


def chlorophyll():
    for line in sys.stdin:
        s, share, rg, g, rchl, rs = (int(v) for v in line.split())
        a = (s * share + 500) // 1000
        half, odd = divmod(rg - g, 2)
        print(math.trunc(math.ldexp(math.sqrt(2) if odd else 1.0, half) * a * rchl / rs))


def quotient(p, q):
    """Integer division truncated toward zero, as the calculator's."""
    value = abs(p) // abs(q)
    return value if (p >= 0) == (q >= 0) else -value


def power(steps):
    half, odd = divmod(steps, 2)
    try:
        return math.ldexp(math.sqrt(2) if odd else 1.0, max(-2000, min(2000, half)))
    except OverflowError:
        return math.inf


def calculate(refs, measured, gain, ref_gains, ref_chls, active):
    s = sum(measured)
    sums = [sum(r) for r in refs]

    def deviation(shares):
        expected = [0] * 4
        for g in range(3):
            if shares[g] == 0 or sums[g] == 0:
                continue
            a = quotient(shares[g] * s + 500, 1000)
            for k in range(4):
                expected[k] += quotient(a * refs[g][k], sums[g])
        return sum((e - m) ** 2 for e, m in zip(expected, measured))

    def search(step, from0, to0, from1, to1, shares):
        lo0, hi0 = (max(from0, 0), min(to0, 1000)) if active[0] else (0, 0)
        lo1, hi1 = (max(from1, 0), min(to1, 1000)) if active[1] else (0, 0)
        best = None
        for f0 in range(lo0, hi0 + 1, step):
            candidates = ((f0, f1, 1000 - f0 - f1) for f1 in range(lo1, min(hi1, 1000 - f0) + 1, step)) \
                if active[2] else [(f0, 1000 - f0, 0)]
            for mix in candidates:
                d = deviation(mix)
                if best is None or d < best:
                    best, shares = d, mix
        return best, shares

    if sum(active) == 1:
        shares = tuple(1000 if on else 0 for on in active)
        d = deviation(shares)
    else:
        _, shares = search(50, 0, 1000, 0, 1000, (0, 0, 0))
        d, shares = search(10, shares[0] - 50, shares[0] + 50, shares[1] - 50, shares[1] + 50, shares)
    error = 0 if s == 0 else min((abs(s) // 2 + 10 * d) // abs(s), 2**31 - 1)
    chls = []
    for g in range(3):
        if not active[g]:
            chls.append("-")
            continue
        if sums[g] == 0:
            chls.append("0")
            continue
        a = quotient(s * shares[g] + 500, 1000)
        c = power(ref_gains[g] - gain) * a * ref_chls[g] / sums[g]
        c = 0 if not math.isfinite(c) else max(-2**31 + 1, min(2**31 - 1, math.trunc(c)))
        chls.append(str(c))
    return list(shares) + [error] + chls


def exact():
    for line in sys.stdin:
        v = [int(x) for x in line.split()]
        refs = [v[0:4], v[4:8], v[8:12]]
        row = calculate(refs, v[12:16], v[16], v[17:20], v[20:23], [bool(x) for x in v[23:26]])
        print(" ".join(str(x) for x in row))


{"mixes": mixes, "chlorophyll": chlorophyll, "exact": exact}[sys.argv[1]]()
