"""Expected Fahrenheit texts of stored Celsius values: the same double-precision steps as the program
(divide by 10 per decimal, times 1.8 plus 32, multiply by 10 per decimal, round half away from zero),
written as fixed point with the blank after the minus. Prints one "value<TAB>text" line per stored value.

Usage: fahrenheit_reference.py DECIMALS FIRST LAST   (stored integer values, both ends included)
"""
import math
import sys

INT32_MIN, INT32_MAX = -2**31, 2**31 - 1


def round_half_away(f):
    magnitude = abs(f)
    whole = math.floor(magnitude)
    if magnitude - whole >= 0.5:  # exact: the fraction of a double below 2**52 is representable
        whole += 1
    return int(whole) if f >= 0 else -int(whole)


def fixed_point(value, decimals):
    digits = str(abs(value)).rjust(decimals + 1, "0")
    if decimals:
        digits = digits[:-decimals] + "." + digits[-decimals:]
    return ("- " if value < 0 else "") + digits


def fahrenheit_text(value, decimals):
    x = float(value)
    for _ in range(decimals):
        x /= 10
    f = x * 1.8 + 32
    for _ in range(decimals):
        f *= 10
    r = round_half_away(f)
    if r <= INT32_MIN or r > INT32_MAX:
        return "-"
    return fixed_point(r, decimals)


def main():
    decimals, first, last = (int(a) for a in sys.argv[1:4])
    out = sys.stdout
    for value in range(first, last + 1):
        out.write("%d\t%s\n" % (value, fahrenheit_text(value, decimals)))


if __name__ == "__main__":
    main()
