"""Reference roundings of the chart axes, exact in decimal with halves away from zero.

Prints one tab-separated row per case:
  v2p <from> <to> <length> <value> <pixel>
  p2v <from> <to> <length> <pixel> <value>
  label <factor> <decimals> <value> <rounded>
"""
from decimal import Decimal, ROUND_HALF_UP

def half_up(x):
    return int(x.quantize(Decimal(1), rounding=ROUND_HALF_UP))

ranges = [(0, 1000), (95, 1005), (-30, 970), (75, 425), (50, 450), (0, 7), (-1001, -1), (0, 2500)]
lengths = [1, 3, 200, 333, 500, 548, 601]
for lo, hi in ranges:
    span = Decimal(hi - lo)
    for length in lengths:
        for value in range(lo - 3, hi + 4, max(1, (hi - lo) // 37)):
            print("v2p", lo, hi, length, value, half_up((Decimal(value) - lo) * length / span), sep="\t")
        for pixel in range(-2, length + 3, max(1, length // 41)):
            print("p2v", lo, hi, length, pixel, half_up(Decimal(pixel) * span / length + lo), sep="\t")
for factor in ["1.0", "0.5", "0.25", "2.5", "-0.5"]:
    for value in range(-25, 26):
        print("label", factor, 2, value, half_up(Decimal(value) * Decimal(factor)), sep="\t")
