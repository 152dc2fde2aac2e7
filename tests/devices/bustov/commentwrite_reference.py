"""The comment write of a bus fluorometer: "Z" and the first 20 characters of the comment in Windows-1252
("?" for a character it lacks), as 40 hex digits padded with zero pairs. The comment comes as UTF-8 hex."""
import sys

comment = bytes.fromhex(sys.argv[1]).decode("utf-8")[:20]
print("Z" + comment.encode("cp1252", errors="replace").hex().ljust(40, "0"))
