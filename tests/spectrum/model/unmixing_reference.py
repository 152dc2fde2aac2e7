"""Reference values of the algae unmixing.

  unmixing_reference.py mixes
      noisy mixes of well-separated references and the least-squares optimum of their shares (scipy's
      lsq_linear on the references normalised to the measured sum, bounds 0-1, a heavily weighted sum-to-one
      row); one tab-separated row: 12 reference values, 4 measured values, 3 optimum shares in per mille
  unmixing_reference.py chlorophyll  < rows of "S share referenceGain gain referenceChlorophyll referenceSum"
      the chlorophyll of each row: sqrt(2)^(referenceGain - gain) x a x referenceChlorophyll / referenceSum
      truncated toward zero, a = (S x share + 500) // 1000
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
        print(math.trunc(math.sqrt(2) ** (rg - g) * a * rchl / rs))


{"mixes": mixes, "chlorophyll": chlorophyll}[sys.argv[1]]()
