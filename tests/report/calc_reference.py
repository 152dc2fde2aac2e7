#!/usr/bin/python3
"""Converts a workbook to CSV with a headless spreadsheet program and prints the CSV bytes as they come.

Text cells are quoted and numbers written as shown, so a reader can tell the two apart. Exits 77 when no such
program is installed.
"""
import os
import shutil
import subprocess
import sys
import tempfile

program = shutil.which("soffice") or shutil.which("libreoffice")
if not program:
    sys.exit(77)
source = sys.argv[1]
with tempfile.TemporaryDirectory() as folder:
    profile = "file://" + os.path.join(folder, "profile")
    subprocess.run([program, "-env:UserInstallation=" + profile, "--headless", "--convert-to",
                    "csv:Text - txt - csv (StarCalc):59,34,76,1,,0,true,true,true", "--outdir", folder, source],
                   check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=240)
    name = os.path.splitext(os.path.basename(source))[0] + ".csv"
    sys.stdout.write(open(os.path.join(folder, name), encoding="utf-8").read())
