#!/usr/bin/python3
"""Upload lists in the logger compiler's form, one command a line: "IW00" with the count (01 or 02), the
index of the first instruction (4 digits) and that many 32-digit instructions; "IC00" with the text's index
and its Windows-1252 bytes; last "SW0401".

argv: instructions, texts, seed. The instructions are random digits, the texts random words."""
import random
import sys

instructions, texts, seed = int(sys.argv[1]), int(sys.argv[2]), int(sys.argv[3])
rng = random.Random(seed)
for first in range(0, instructions, 2):
    count = min(2, instructions - first)
    body = "".join("%032x" % rng.getrandbits(128) for _ in range(count))
    print("IW00%02x%04x%s" % (count, first, body))
for index in range(texts):
    word = "".join(rng.choice("abcdefgh \u00e9$") for _ in range(rng.randint(0, 12)))
    print("IC00%04x%s" % (index, word.encode("cp1252").hex()))
print("SW0401")
