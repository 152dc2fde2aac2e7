#!/usr/bin/python3
"""Prints numpy's shortest positional text of each double given as a C hex float, one a line."""
import sys

import numpy

for arg in sys.argv[1:]:
    print(numpy.format_float_positional(float.fromhex(arg), unique=True, trim="-"))
