"""Reference values of the spectrum plot's axis and provider.

Prints one tab-separated row per case:
  label <valueDecimals> <labelDecimals> <labelFactor> <value> <rounded label number>
      the value scaled to the label's decimals and divided by the factor, halves away from zero (decimal)
  key <c0> .. <c5> <pixel> <key>
      numpy's polyval of the wavelength polynomial at the pixel, times 1000, halves away from zero; rows
      within 1e-9 of a half are left out, where float evaluation order decides
"""
from decimal import Decimal, ROUND_HALF_UP
import math

import numpy


def half_up(x):
    return int(x.quantize(Decimal(1), rounding=ROUND_HALF_UP))


for value_decimals, label_decimals, factor in [(3, 0, 1), (2, 0, 100), (1, 0, 10000), (3, 1, 1), (2, 1, 100),
                                               (2, 2, 3), (0, 0, 7)]:
    for value in list(range(-2505, 2506, 37)) + [1250, -1250, 150, -150, 350000, 12350, 1234550, 5, -5, 50, -50]:
        x = Decimal(value) / (Decimal(10) ** (value_decimals - label_decimals))
        print("label", value_decimals, label_decimals, factor, value, half_up(x / factor), sep="\t")

coefficient_sets = [
    (350.0, 0.25, 0.0, 0.0, 0.0, 0.0),
    (298.5124, 0.3314552, -1.63211e-05, -2.31157e-09, 1.1e-13, -3.0e-17),
    (402.77, 0.1910005, 1.2e-06, 0.0, 0.0, 0.0),
    (190.0, 0.5, -3.5e-05, 4.25e-09, -1.5e-12, 2.0e-16),
    (850.0, -0.2, 0.0, 0.0, 0.0, 0.0),
]
for c in coefficient_sets:
    for pixel in list(range(0, 2048, 13)) + [2047, 4095]:
        wavelength = numpy.polyval(list(reversed(c)), float(pixel)) * 1000.0
        if abs(wavelength - math.floor(wavelength) - 0.5) < 1e-9:
            continue
        key = math.floor(wavelength + 0.5) if wavelength >= 0 else -math.floor(-wavelength + 0.5)
        print("key", *[repr(v) for v in c], pixel, key, sep="\t")
