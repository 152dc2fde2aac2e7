#!/usr/bin/python3
"""Reads a chart export back as other programs would.

  csv <path>              the raw checks ("bom", "bare-lf" when found), then every row as JSON, read by the
                          csv module with the ';' delimiter
  datetime <ms>...        each time as local "YYYY-MM-DD HH:MM:SS.mmm" (the TZ of the environment)
  xlsx <path>             the file converted to a workbook by a headless spreadsheet program, then each cell
                          that holds a value as "<coordinate>\t<value>"; exits 77 when the program or
                          openpyxl is missing
"""
import csv
import datetime
import io
import json
import os
import shutil
import subprocess
import sys
import tempfile

mode = sys.argv[1]
if mode == "csv":
    raw = open(sys.argv[2], "rb").read()
    if raw.startswith(b"\xef\xbb\xbf"):
        print("bom")
    if raw.replace(b"\r\n", b"").find(b"\n") >= 0:
        print("bare-lf")
    for row in csv.reader(io.StringIO(raw.decode("utf-8"), newline=""), delimiter=";"):
        print(json.dumps(row))
elif mode == "datetime":
    for ms in sys.argv[2:]:
        moment = datetime.datetime.fromtimestamp(int(ms) // 1000)
        print(moment.strftime("%Y-%m-%d %H:%M:%S") + ".%03d" % (int(ms) % 1000))
elif mode == "xlsx":
    program = shutil.which("soffice") or shutil.which("libreoffice")
    try:
        import openpyxl
    except ImportError:
        sys.exit(77)
    if not program:
        sys.exit(77)
    with tempfile.TemporaryDirectory() as folder:
        source = os.path.join(folder, "export.csv")
        shutil.copyfile(sys.argv[2], source)
        profile = "file://" + os.path.join(folder, "profile")
        subprocess.run([program, "-env:UserInstallation=" + profile, "--headless", "--infilter=CSV:59,34,76,1",
                        "--convert-to", "xlsx", "--outdir", folder, source],
                       check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=240)
        book = openpyxl.load_workbook(os.path.join(folder, "export.xlsx"))
        for row in book.worksheets[0].iter_rows():
            for cell in row:
                if cell.value is not None:
                    print(f"{cell.coordinate}\t{cell.value!r}")
