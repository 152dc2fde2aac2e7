"""Well-formed semicolon lines and their fields as csv.reader reads them.

argv[1] is the number of lines. Each output line is the line and then its fields, each as "x" followed by the
hexadecimal digits of its UTF-8 bytes, separated by blanks.
"""
import csv
import io
import random
import sys

# Characters of the fixed code page only: others do not survive its round trip, by design.
ALPHABET = "ab Z09;\";;\"\"\xe9\xfc\u20ac\xb5-.,'\t"


def encoded(text):
    return "x" + text.encode("utf-8").hex()


def main():
    rng = random.Random(1113)
    count = int(sys.argv[1])
    for _ in range(count):
        fields = ["".join(rng.choice(ALPHABET) for _ in range(rng.randrange(0, 7)))
                  for _ in range(rng.randrange(1, 6))]
        out = io.StringIO()
        quoting = csv.QUOTE_ALL if rng.random() < 0.3 else csv.QUOTE_MINIMAL
        csv.writer(out, delimiter=";", quotechar='"', quoting=quoting, lineterminator="").writerow(fields)
        line = out.getvalue()
        expected = next(csv.reader([line], delimiter=";", quotechar='"'), [])
        if not expected:
            continue
        print(" ".join([encoded(line)] + [encoded(field) for field in expected]))


main()
