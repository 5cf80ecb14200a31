#!/usr/bin/python3
"""The reference for bench_export: the same collection list written by python3-openpyxl in its
write-only mode (xlsx) or by Python's csv module (csv), with the same kinds (identifiers as text,
dates as dates shown "yyyy/m/d", amounts as numbers shown with two decimals), bold header, frozen
pane and filter. The rows are read first (untimed); the figures cover the writing only.

    /usr/bin/python3 bench/export_reference.py xlsx|csv OFFICE.db OUTPUT

prints: format, rows, seconds (wall), CPU seconds, RSS before (MB), peak during the writing (MB),
peak growth (MB)."""
import csv, datetime, sqlite3, sys, time

HEADERS = ["收款单号", "合同号", "楼盘编号", "收款日期", "收款金额", "付款方式", "收款人", "交款人"]


def vm_kb(key):
    with open("/proc/self/status") as f:
        for line in f:
            if line.startswith(key):
                return int(line.split()[1])
    return 0


def main():
    fmt, db, out = sys.argv[1:4]
    con = sqlite3.connect(db)
    rows = []
    for r in con.execute("select * from 收款登记 order by icm_ID"):
        icm_id, pact, house, date, money, mode, skr, jkr = r
        rows.append((icm_id, str(pact), house, datetime.datetime.fromisoformat(str(date)[:10]) if date else None,
                     float(money) if money is not None else None, mode, skr, jkr))
    con.close()
    with open("/proc/self/clear_refs", "w") as f:   # the peak so far is the reading; count afresh
        f.write("5")
    before = vm_kb("VmRSS:")
    c0, w0 = time.process_time(), time.perf_counter()
    if fmt == "xlsx":
        from openpyxl import Workbook
        from openpyxl.cell import WriteOnlyCell
        from openpyxl.styles import Font
        wb = Workbook(write_only=True)
        ws = wb.create_sheet("收款情况查询")
        ws.freeze_panes = "A2"
        ws.auto_filter.ref = "A1:H%d" % (len(rows) + 1)
        bold = Font(bold=True)
        header = []
        for h in HEADERS:
            c = WriteOnlyCell(ws, value=h)
            c.font = bold
            header.append(c)
        ws.append(header)
        for r in rows:
            date = WriteOnlyCell(ws, value=r[3])
            date.number_format = "yyyy/m/d"
            money = WriteOnlyCell(ws, value=r[4])
            money.number_format = "#,##0.00"
            ws.append([r[0], r[1], r[2], date, money, r[5], r[6], r[7]])
        wb.save(out)
    else:
        with open(out, "w", encoding="utf-8-sig", newline="") as f:
            w = csv.writer(f, lineterminator="\r\n")
            w.writerow(HEADERS)
            for r in rows:
                d = r[3]
                w.writerow([r[0], r[1], r[2], "%d/%d/%d" % (d.year, d.month, d.day) if d else "",
                            ("%.4f" % r[4]).rstrip("0").rstrip(".") if r[4] is not None else "", r[5], r[6], r[7]])
    wall, cpu = time.perf_counter() - w0, time.process_time() - c0
    peak = vm_kb("VmHWM:")
    print("%s\t%d\t%.2f\t%.2f\t%.1f\t%.1f\t%.1f" % (fmt, len(rows), wall, cpu, before / 1024, peak / 1024,
                                                 max(0, peak - before) / 1024))


main()
