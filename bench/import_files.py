#!/usr/bin/python3
"""Writes the import benchmark's workbooks with openpyxl's write-only mode: 5,000 unit types, 50,000 units
and 100,000 customers, shaped like the large office of bench_generate."""
import datetime
import sys

import openpyxl

out = sys.argv[1]


def book(name, header, rows):
    wb = openpyxl.Workbook(write_only=True)
    ws = wb.create_sheet("Sheet1")
    ws.append(header)
    for r in rows:
        ws.append(r)
    wb.save(f"{out}/{name}")


layouts = ["二室二厅", "一室二厅", "复    式", "三室二厅"]
book("unittypes.xlsx", ["户型编号", "建筑面积", "套内面积", "房型", "简介"],
     ([f"T{i:04d}", 60 + i % 90 + 0.5, 50 + i % 80 + 0.25, layouts[i % 4], f"户型{i}"] for i in range(5000)))
book("units.xlsx", ["楼盘编号", "户型编号", "报价"],
     ([f"{b:02d}{e:02d}{f:02d}{r:02d}", f"T{(b * 97 + f) % 5000:04d}", f"{4000 + f * 35 + r}.5"]
      for b in range(1, 51) for e in range(1, 6) for f in range(1, 21) for r in range(1, 11)))
book("customers.xlsx", ["身份证号", "姓名", "性别", "出生日期", "电话", "手机", "通信地址"],
     ([f"1101011980{i:08d}", f"客户{i}", "男" if i % 2 else "女", datetime.date(1950 + i % 50, 1 + i % 12, 1 + i % 28),
       f"010-{6000000 + i}", f"139{i:08d}", f"北京市海淀区某路{i % 500}号"] for i in range(100000)))
