"""Reference rows for Crc8: the text as UTF-8 in hex, a tab, and python3-crcmod's crc-8-maxim of its bytes.

Each character becomes one byte as the program's fixed code page gives it: Windows-1252, the five bytes that
it leaves unassigned standing for U+0081, U+008D, U+008F, U+0090 and U+009D, and "?" for anything else.
"""
import random

import crcmod.predefined

UNASSIGNED = {0x81, 0x8D, 0x8F, 0x90, 0x9D}


def code_page_byte(character):
    if ord(character) in UNASSIGNED:
        return ord(character)
    try:
        return character.encode("cp1252")[0]
    except UnicodeEncodeError:
        return ord("?")


def main():
    crc8 = crcmod.predefined.mkCrcFun("crc-8-maxim")
    assert crc8(b"123456789") == 0xA1
    rng = random.Random(8)
    beyond_ascii = ["\u00e9", "\u00fc", "\u00b0", "\u00b5", "\u20ac", "\u0160", "\u2122", "\u201e", "\u0178",
                    "\u0081", "\u008d", "\u009d", "\u03a9", "\u4e2d", "\u0109", "\u00ff", "\u00a0"]
    alphabet = [chr(c) for c in range(32, 127)] + beyond_ascii + ["\x00", "\r"]
    texts = ["123456789", "abc", "", "01B01", "\u20ac", "\u03a9"]
    texts += ["".join(rng.choice(alphabet) for _ in range(rng.randrange(1, 40))) for _ in range(1000)]
    for text in texts:
        print(f"{text.encode('utf-8').hex()}\t{crc8(bytes(code_page_byte(c) for c in text))}")


if __name__ == "__main__":
    main()
