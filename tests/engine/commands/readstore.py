"""Prints the entries of the program's configuration file as name=value lines, sorted, as python3's
configparser reads them. The store keeps its top-level entries before any section: they go under one."""
import configparser
import sys

parser = configparser.ConfigParser(interpolation=None)
parser.optionxform = str
with open(sys.argv[1], encoding="utf-8") as store:
    parser.read_string("[top]\n" + store.read())
for section in parser.sections():
    prefix = "" if section == "top" else section + "/"
    for name, value in sorted(parser.items(section)):
        print(f"{prefix}{name}={value}")
