#!/usr/bin/python3
"""Reference answers for the batch source editor's tests.

  indent      reads program lines from standard input and prints the indentation column of each, one a line:
              the line trimmed of blanks, TABs and line ends, then the first of the three block patterns that
              matches it (opener, closer, "else" line) moves the depth; the column is twice the level, at
              least 0.
  iso HEX..   prints, for each code point (hexadecimal), 1 when the character has an ISO-8859-15 form and 0
              when not.
"""
import re
import sys

OPENER = re.compile("^(if|while|do|for|timeswitch|case|[a-zA-Z][a-zA-Z0-9_]* *:)([ \t]|$)")
CLOSER = re.compile("^(endif|wend|next|until|return|endtimeswitch|endcase)([ \t]|$)")
MIDDLE = re.compile("^(else|else[ \t]+if)([ \t]|$)")


def indent(lines):
    depth = 0
    for line in lines:
        text = line.strip(" \t\r\n\v\f")
        if OPENER.match(text):
            level = depth
            depth += 1
        elif CLOSER.match(text):
            depth -= 1
            level = depth
        elif MIDDLE.match(text):
            level = depth - 1
        else:
            level = depth
        print(2 * max(level, 0))


def iso(chars):
    for code in chars:
        try:
            chr(int(code, 16)).encode("iso8859_15")
            print(1)
        except UnicodeEncodeError:
            print(0)


if sys.argv[1] == "indent":
    indent(sys.stdin.read().split("\n"))
else:
    iso(sys.argv[2:])
