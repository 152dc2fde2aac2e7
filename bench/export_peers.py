"""The yardsticks of the report export: python3's csv writer and openpyxl's write-only workbook, writing the
cells that bench_export's rows give (time columns, the type text, the measure number and 38 value cells of
which every fourth is empty).

  export_peers.py csv|xlsx ROWS PATH

Prints "<seconds> <peak kB> <growth kB>": the time of building and writing the rows (the import and the
opening of the file left out), the process's peak resident memory, and how far the peak rose above the
resident memory before the rows (the kernel's high-water mark is reset first).
"""
import csv
import datetime
import sys
import time

FIRST_TIME_MS = 1426863903000
VALUES = 38  # value cells after the type and the measure number


def status_kb(field):
    with open("/proc/self/status") as status:
        for line in status:
            if line.startswith(field + ":"):
                return int(line.split()[1])
    return 0


def reset_peak():
    try:
        with open("/proc/self/clear_refs", "w") as refs:
            refs.write("5")
    except OSError:
        pass


def local_text(ms):
    seconds, millis = divmod(ms, 1000)
    return time.strftime("%Y-%m-%d %H:%M:%S", time.localtime(seconds)) + ".%03d" % millis


def value_kinds():
    # As the bench's rows: value c (from 2) is 0.800, ~0.345, the row number modulo 4000 or none by c % 4.
    return [("shown", "calculated", "count", "none")[c % 4] for c in range(2, 2 + VALUES)]


def write_csv(rows, path):
    kinds = value_kinds()
    template = ["", 0, 0, "SAT", 0] + [{"shown": 0.8, "calculated": 0.345, "none": ""}.get(k, 0) for k in kinds]
    # A row ends after its last cell written: the empty value cells at the end are not there.
    while template[-1] == "":
        template.pop()
    counts = [5 + i for i, k in enumerate(kinds) if k == "count"]
    start = time.perf_counter()
    with open(path, "w", newline="", encoding="utf-8") as f:
        writer = csv.writer(f, delimiter=";", lineterminator="\n")
        writer.writerow(["", "", "Quorvantel (rev1255) report file"])
        writer.writerow(["Datetime", "Time (abs/ms)", "Time (rel/ms)"] + ["Value %d" % c for c in range(3, 43)])
        row = list(template)
        for i in range(rows):
            t = FIRST_TIME_MS + i * 1000
            row[0] = local_text(t)
            row[1] = t
            row[2] = t - FIRST_TIME_MS
            row[4] = i
            for at in counts:
                row[at] = i % 4000
            writer.writerow(row)
    return time.perf_counter() - start


def write_xlsx(rows, path):
    from openpyxl import Workbook
    from openpyxl.cell import WriteOnlyCell

    book = Workbook(write_only=True)
    sheet = book.create_sheet()
    for letter, width in (("A", 10), ("B", 13), ("C", 15)):
        sheet.column_dimensions[letter].width = width

    def cell(value, number_format="General"):
        made = WriteOnlyCell(sheet, value=value)
        made.number_format = number_format
        return made

    kinds = value_kinds()
    shown, calculated, text = cell(0.8, "0.000"), cell(0.345, "0.000"), cell("SAT")
    start = time.perf_counter()
    sheet.append(["Date", "Time", "Time (abs/ms)", "Time (rel/ms)"] + ["Value %d" % c for c in range(3, 43)])
    for i in range(rows):
        t = FIRST_TIME_MS + i * 1000
        when = datetime.datetime.fromtimestamp(t // 1000) + datetime.timedelta(milliseconds=t % 1000)
        line = [cell(when, "yy-mm-dd"), cell(when, "hh:mm:ss.000"), cell(t, "0"), cell(t - FIRST_TIME_MS, "0"),
                text, cell(i, "0")]
        count = i % 4000
        for kind in kinds:
            if kind == "shown":
                line.append(shown)
            elif kind == "calculated":
                line.append(calculated)
            elif kind == "count":
                line.append(cell(count, "0"))
            else:
                line.append(None)
        sheet.append(line)
    book.save(path)
    return time.perf_counter() - start


def main():
    kind, rows, path = sys.argv[1], int(sys.argv[2]), sys.argv[3]
    if kind == "xlsx":
        import openpyxl  # noqa: F401  (loaded before the peak is reset, as the program has its libraries)
    reset_peak()
    before = status_kb("VmRSS")
    seconds = (write_xlsx if kind == "xlsx" else write_csv)(rows, path)
    peak = status_kb("VmHWM")
    print(f"{seconds:.6f} {peak} {peak - before}")


main()
