#!/usr/bin/python3
"""Reads a workbook with openpyxl and prints what a reader of it sees.

Lines, tab-separated:
  sheets  <name>...
  cell    <coordinate> <data type> <value> <number format>   for every cell holding a value
  width   <column letter> <width>                            for every column given a width
  formats <number of cell formats in the styles part> <distinct number formats used by cells>
Numbers print with repr, dates and times as ISO text with microseconds.
"""
import re
import sys
import zipfile

import openpyxl

path = sys.argv[1]
book = openpyxl.load_workbook(path)
print("sheets\t" + "\t".join(book.sheetnames))
sheet = book.worksheets[0]
used = set()
for row in sheet.iter_rows():
    for cell in row:
        if cell.value is None:
            continue
        value = cell.value
        if hasattr(value, "isoformat"):
            text = value.isoformat(timespec="microseconds")
        elif isinstance(value, float):
            text = repr(value)
        else:
            text = str(value).encode("unicode_escape").decode("ascii")
        used.add(cell.number_format)
        print(f"cell\t{cell.coordinate}\t{cell.data_type}\t{text}\t{cell.number_format}")
for letter, dimension in sorted(sheet.column_dimensions.items()):
    if dimension.customWidth:
        print(f"width\t{letter}\t{dimension.width!r}")
with zipfile.ZipFile(path) as archive:
    styles = archive.read("xl/styles.xml").decode("utf-8")
xfs = re.search(r'<cellXfs count="(\d+)"', styles)
print(f"formats\t{xfs.group(1) if xfs else 0}\t{len(used)}")
