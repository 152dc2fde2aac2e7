"""Reference rows for the decimal codecs, from exact integer and decimal arithmetic.

format: value, decimals, blank flag and the expected FormatFixedPoint text
parse:  text, decimals and the expected ParseFixedPoint value ("NO_VALUE" for none)
round:  text, decimals and the expected RoundDecimalText text (decimal, ROUND_HALF_UP)
Fields are separated by tabs; the texts hold none.
"""
import random
import sys
from decimal import Decimal, ROUND_HALF_UP, getcontext

NO_VALUE = -2**31
LARGEST = 2**31 - 1


def format_fixed(value, decimals, blank):
    if value == NO_VALUE:
        return "-"
    digits = str(abs(value)).rjust(decimals + 1, "0")
    if decimals > 0:
        digits = digits[:-decimals] + "." + digits[-decimals:]
    if value < 0:
        return ("- " if blank else "-") + digits
    return digits


def sweep(rng, largest_digits):
    values = {0, 1, 5, 9, 10, 99, 100, 12345, 999999, 1000000, LARGEST, LARGEST - 1, 2**31, 10**10}
    for digits in range(1, largest_digits + 1):
        for _ in range(12):
            values.add(rng.randrange(10 ** (digits - 1), 10 ** digits))
    return sorted(values)


def rows_format(rng):
    values = [v for v in sweep(rng, 10) if v <= LARGEST]
    values = values + [-v for v in values if v] + [NO_VALUE]
    for value in values:
        for decimals in range(7):
            for blank in (0, 1):
                print(f"{value}\t{decimals}\t{blank}\t{format_fixed(value, decimals, blank)}")


def parse_expected(magnitude, negative, written_decimals, decimals):
    truncated = magnitude * 10 ** decimals // 10 ** written_decimals
    if truncated > LARGEST:
        return "NO_VALUE"
    return str(-truncated if negative else truncated)


def rows_parse(rng):
    print("-\t2\tNO_VALUE")
    for magnitude in sweep(rng, 12):
        for written in range(9):
            digits = str(magnitude).rjust(written + 1, "0")
            if written:
                separator = "," if magnitude % 3 == 0 else "."
                digits = digits[:-written] + separator + digits[-written:]
            for sign in ("", "-", "- "):
                for decimals in range(7):
                    expected = parse_expected(magnitude, sign != "", written, decimals)
                    print(f"{sign}{digits}\t{decimals}\t{expected}")


def round_expected(text, decimals):
    number = Decimal(text.replace(" ", ""))
    rounded = number.quantize(Decimal(1).scaleb(-decimals), rounding=ROUND_HALF_UP)
    written = format(abs(rounded), "f")
    return ("- " + written) if rounded < 0 and rounded != 0 else written


def rows_round(rng):
    getcontext().prec = 80
    texts = ["1.25", "-1.25", "2.5", "1.005", "2.675", "0.045", "-0.5", "9.995", "0.0049999", "-0.04",
             "1.5e2", "2.5E-1", "12345678901.5", "0", "7"]
    for _ in range(1500):
        whole = str(rng.randrange(0, 10 ** rng.randrange(1, 9)))
        fraction = "".join(rng.choice("0123456789") for _ in range(rng.randrange(0, 9)))
        if fraction and rng.random() < 0.5:
            fraction = fraction[:-1] + "5"
        text = whole + ("." + fraction if fraction else "")
        texts.append(rng.choice(["", "-", "- "]) + text)
    for text in texts:
        for decimals in range(7):
            print(f"{text}\t{decimals}\t{round_expected(text, decimals)}")


if __name__ == "__main__":
    {"format": rows_format, "parse": rows_parse, "round": rows_round}[sys.argv[1]](random.Random(1112))
