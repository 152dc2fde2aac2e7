"""Reads a settings file as a batch program's reader must take it: strict UTF-8, no byte-order mark, every
line ended by one line feed and no carriage return. Prints "ok" and the lines, or what is wrong."""
import sys

data = open(sys.argv[1], "rb").read()
if data.startswith(b"\xef\xbb\xbf"):
    sys.exit("byte-order mark")
if b"\r" in data:
    sys.exit("carriage return")
if data and not data.endswith(b"\n"):
    sys.exit("last line without line feed")
try:
    text = data.decode("utf-8", errors="strict")
except UnicodeDecodeError as error:
    sys.exit("not UTF-8: %s" % error)
sys.stdout.buffer.write(("ok\n" + text).encode("utf-8"))
