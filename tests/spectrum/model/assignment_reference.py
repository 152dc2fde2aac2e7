"""The chlorophyll text of an assigned reference, exact in decimal: round(sqrt(2)^(30 - G) x S / 272.44) in
hundredths, halves away from zero, sqrt(2) taken as the double 1.4142135623730951. One row per sum and gain
step 0..60: S, G, the text with two decimals ("- 0.05" for negatives)."""
from decimal import Decimal, ROUND_HALF_UP, getcontext

getcontext().prec = 60
root = Decimal(1.4142135623730951)
for s in [27244, 1, 999, 12345, 54488, 100000, 131000]:
    for g in range(0, 61):
        c = int((root ** (30 - g) * s / Decimal("272.44")).quantize(Decimal(1), rounding=ROUND_HALF_UP))
        text = f"{abs(c) // 100}.{abs(c) % 100:02d}"
        print(s, g, ("- " if c < 0 else "") + text, sep="\t")
