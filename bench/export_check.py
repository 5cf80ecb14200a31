#!/usr/bin/python3
"""Checks an export of bench_screens against the reference's file of the same list, with outside readers
(openpyxl in read-only mode, Python's csv module): both have the header row and ROWS data rows, the same
header, and the same cells in their first and last rows (numbers compared as numbers, dates as dates, empty
cells and empty texts alike).

    /usr/bin/python3 bench/export_check.py xlsx|csv OURS REFERENCE ROWS

exits 0 when they agree, else prints what differs and exits 1."""
import csv, datetime, sys

EDGE = 50   # rows compared at each end


def xlsx_rows(path):
    from openpyxl import load_workbook
    wb = load_workbook(path, read_only=True)
    ws = wb.worksheets[0]
    for r in ws.iter_rows(values_only=True):
        yield list(r)
    wb.close()


def csv_rows(path):
    with open(path, encoding="utf-8-sig", newline="") as f:
        for r in csv.reader(f):
            yield r


def norm(v):
    if v is None or v == "":
        return None
    if isinstance(v, datetime.datetime):
        return v.date() if v.time() == datetime.time() else v
    if isinstance(v, (int, float)):
        return round(float(v), 6)
    if isinstance(v, str):
        try:
            return round(float(v), 6)
        except ValueError:
            return v
    return v


def summary(rows):
    """Header, count of data rows, first EDGE and last EDGE data rows."""
    it = iter(rows)
    header = next(it, None)
    first, last, n = [], [], 0
    for r in it:
        r = [norm(v) for v in r]
        while r and r[-1] is None:
            r.pop()
        if n < EDGE:
            first.append(r)
        last.append(r)
        if len(last) > EDGE:
            last.pop(0)
        n += 1
    return header, n, first, last


def main():
    fmt, ours, ref, rows = sys.argv[1], sys.argv[2], sys.argv[3], int(sys.argv[4])
    read = xlsx_rows if fmt == "xlsx" else csv_rows
    a, b = summary(read(ours)), summary(read(ref))
    problems = []
    if a[1] != rows or b[1] != rows:
        problems.append("data rows: ours %d, reference %d, grid %d" % (a[1], b[1], rows))
    if [norm(v) for v in a[0] or []] != [norm(v) for v in b[0] or []]:
        problems.append("header: ours %r, reference %r" % (a[0], b[0]))
    for name, x, y in (("first", a[2], b[2]), ("last", a[3], b[3])):
        for i, (p, q) in enumerate(zip(x, y)):
            if p != q:
                problems.append("%s rows, %d: ours %r, reference %r" % (name, i, p, q))
                break
    if problems:
        print("; ".join(problems))
        sys.exit(1)


main()
