"""Batch files for the engine's loader, and a check of what it saved.

write <folder>: the same three lines in UTF-8 with and without BOM, UTF-16LE/BE and UTF-32 with BOM, and
Windows-1252; prints the file names.
read <path>: prints whether the file starts with a BOM, whether every line ends with CR LF, then its lines.
"""
import codecs
import pathlib
import sys

LINES = ['print "\u20ac \u00e4\u00f6\u00fc \u00df"', "$x = 1", "\tprint \"\u00c4\""]
TEXT = "".join(line + "\r\n" for line in LINES)


def write(folder):
    forms = {
        "utf8.qvb": TEXT.encode("utf-8"),
        "utf8bom.qvb": codecs.BOM_UTF8 + TEXT.encode("utf-8"),
        "utf16le.qvb": codecs.BOM_UTF16_LE + TEXT.encode("utf-16-le"),
        "utf16be.qvb": codecs.BOM_UTF16_BE + TEXT.encode("utf-16-be"),
        "utf32.qvb": codecs.BOM_UTF32_LE + TEXT.encode("utf-32-le"),
        "cp1252.qvb": TEXT.encode("cp1252"),
        "cp1252lf.qvb": TEXT.replace("\r\n", "\n").encode("cp1252"),
    }
    for name, data in forms.items():
        (pathlib.Path(folder) / name).write_bytes(data)
        print(name)


def read(path):
    data = pathlib.Path(path).read_bytes()
    print("bom" if data.startswith(codecs.BOM_UTF8) else "no bom")
    text = data.decode("utf-8")
    print("crlf" if text.endswith("\r\n") and text.count("\n") == text.count("\r\n") else "not crlf")
    for line in text.split("\r\n")[:-1]:
        print(line)


if __name__ == "__main__":
    write(sys.argv[2]) if sys.argv[1] == "write" else read(sys.argv[2])
