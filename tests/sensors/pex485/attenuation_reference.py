"""The ratio of two PAR readings in thousandths: reads "a b" lines, writes "a b ratio" with the smaller reading
in thousandths of the larger, 1000 - (L - S) * 1000 / L in 64 bits truncated toward zero; "none" when the larger
is 0."""
import sys

for line in sys.stdin.read().splitlines():
    a, b = (int(x) for x in line.split())
    low, high = min(a, b), max(a, b)
    if high == 0:
        print(a, b, "none")
        continue
    product = (high - low) * 1000
    assert -2 ** 63 <= product < 2 ** 63
    quotient = abs(product) // abs(high) * (1 if (product >= 0) == (high > 0) else -1)
    print(a, b, 1000 - quotient)
