#!/usr/bin/python3
"""The reference for the export benchmarks: the same list written by python3-openpyxl in its write-only mode
(xlsx) or by Python's csv module (csv), with the same kinds (identifiers as text, dates as dates shown
"yyyy/m/d", amounts as numbers shown with two decimals), bold header, frozen pane and filter. The rows are read
first (untimed); the figures cover the writing only.

    /usr/bin/python3 bench/export_reference.py xlsx|csv OFFICE.db OUTPUT
        the collection list (bench_export)
    /usr/bin/python3 bench/export_reference.py xlsx|csv OFFICE.db OUTPUT --sql SQL --sheet NAME --kinds KINDS --headers H1|H2|...
        any grid (bench_screens): the rows of SQL, one kind letter a column (T text, I whole number, N number,
        A amount, D date), as the grid's export declares them

prints: format, rows, seconds (wall), CPU seconds, RSS before (MB), peak during the writing (MB),
peak growth (MB)."""
import argparse, csv, datetime, sqlite3, time

COLLECTIONS = dict(sql="select * from 收款登记 order by icm_ID", sheet="收款情况查询", kinds="TTTDATTT",
                   headers="收款单号|合同号|楼盘编号|收款日期|收款金额|付款方式|收款人|交款人")


def vm_kb(key):
    with open("/proc/self/status") as f:
        for line in f:
            if line.startswith(key):
                return int(line.split()[1])
    return 0


def convert(value, kind):
    if value is None or value == "":
        return None
    if kind == "D":
        return datetime.datetime.fromisoformat(str(value)[:10])
    if kind in "AN":
        return float(value)
    if kind == "I":
        try:
            return int(value)
        except ValueError:
            return str(value)
    return str(value)


def number_text(v):
    return ("%.4f" % v).rstrip("0").rstrip(".")


def csv_text(value, kind):
    if value is None:
        return ""
    if kind == "D":
        return "%d/%d/%d" % (value.year, value.month, value.day)
    if kind in "AN":
        return number_text(value)
    return str(value)


def main():
    p = argparse.ArgumentParser()
    p.add_argument("format", choices=["xlsx", "csv"])
    p.add_argument("db")
    p.add_argument("out")
    for name in ("sql", "sheet", "kinds", "headers"):
        p.add_argument("--" + name, default=COLLECTIONS[name])
    a = p.parse_args()
    kinds = a.kinds
    headers = a.headers.split("|")
    con = sqlite3.connect(a.db)
    rows = [tuple(convert(v, k) for v, k in zip(r, kinds)) for r in con.execute(a.sql)]
    con.close()
    with open("/proc/self/clear_refs", "w") as f:   # the peak so far is the reading; count afresh
        f.write("5")
    before = vm_kb("VmRSS:")
    c0, w0 = time.process_time(), time.perf_counter()
    if a.format == "xlsx":
        from openpyxl import Workbook
        from openpyxl.cell import WriteOnlyCell
        from openpyxl.styles import Font
        from openpyxl.utils import get_column_letter
        wb = Workbook(write_only=True)
        ws = wb.create_sheet(a.sheet)
        ws.freeze_panes = "A2"
        ws.auto_filter.ref = "A1:%s%d" % (get_column_letter(len(headers)), len(rows) + 1)
        bold = Font(bold=True)
        header = []
        for h in headers:
            c = WriteOnlyCell(ws, value=h)
            c.font = bold
            header.append(c)
        ws.append(header)
        formats = {"D": "yyyy/m/d", "A": "#,##0.00", "I": "0"}
        styled = [(i, formats[k]) for i, k in enumerate(kinds) if k in formats]
        for r in rows:
            out = list(r)
            for i, fmt in styled:
                if out[i] is not None:
                    c = WriteOnlyCell(ws, value=out[i])
                    c.number_format = fmt
                    out[i] = c
            ws.append(out)
        wb.save(a.out)
    else:
        with open(a.out, "w", encoding="utf-8-sig", newline="") as f:
            w = csv.writer(f, lineterminator="\r\n")
            w.writerow(headers)
            for r in rows:
                w.writerow([csv_text(v, k) for v, k in zip(r, kinds)])
    wall, cpu = time.perf_counter() - w0, time.process_time() - c0
    peak = vm_kb("VmHWM:")
    print("%s\t%d\t%.3f\t%.3f\t%.1f\t%.1f\t%.1f" % (a.format, len(rows), wall, cpu, before / 1024, peak / 1024,
                                                 max(0, peak - before) / 1024))


main()
