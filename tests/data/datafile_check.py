"""Reads a data, autosave or record file as its readers must: strict UTF-8 without byte-order mark, CR LF at
the end of every line, fields by csv.reader with ';'. Prints the checks on the first line, then the fields of each row joined by the unit separator (0x1f)."""
import csv
import sys

data = open(sys.argv[1], "rb").read()
result = {"bom": data.startswith(b"\xef\xbb\xbf"), "utf8": True, "crlf": True, "rows": []}
try:
    text = data.decode("utf-8", errors="strict")
except UnicodeDecodeError:
    result["utf8"] = False
    text = data.decode("utf-8", errors="replace")
if not text.endswith("\r\n"):
    result["crlf"] = False
lines = text.split("\r\n")[:-1] if text.endswith("\r\n") else text.split("\r\n")
for line in lines:
    if "\r" in line or "\n" in line:
        result["crlf"] = False
sys.stdout.buffer.write(("bom=%d utf8=%d crlf=%d\n" % (result["bom"], result["utf8"], result["crlf"])).encode())
for row in csv.reader(lines, delimiter=";"):
    sys.stdout.buffer.write(("\x1f".join(row) + "\n").encode("utf-8"))
