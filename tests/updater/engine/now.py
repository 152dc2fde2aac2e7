#!/usr/bin/python3
"""The seconds since 1970 as python3 sees them."""
import time

print(int(time.time()))
