#!/usr/bin/python3
"""Reference verdicts for typed setting values, one tab-separated row per entry on stdout.

Rows:  <entry> <strict 0/1> <no-value allowed 0/1>
The strict pattern is the one the setting field always used; the no-value pattern lets a lone minus through
(the bus reads it as no value) and allows blanks only after a leading minus, so "5 3" is refused.
"""
import re

STRICT = r"(([-][ ]*)?[0-9]+([.,][0-9]+)?|[0-9]{1,2}:[0-9]{2}(:[0-9]{2})?)"
NO_VALUE = r"((-[ ]*[0-9]*|[0-9]+)([.,][0-9]+)?|[0-9]{1,2}:[0-9]{2}(:[0-9]{2})?)"

ENTRIES = [
    "12", "-3", "- 3", "-  3", "1,5", "0.25", "7:05", "12:30:15", "007",
    "-", "- ", "1.", ".5", "-.5", "123:45", "1e3", "5 3", "5  3", "", "+3", "3-", "--3",
    "1:2", "12:30:1", "1:05:", "1,5,0", "12.5.", "- 3.5", "-3,25", "99:59:59", "a", "1 ",
]

for entry in ENTRIES:
    strict = re.fullmatch(STRICT, entry) is not None
    loose = re.fullmatch(NO_VALUE, entry) is not None
    print(f"{entry}\t{int(strict)}\t{int(loose)}")
