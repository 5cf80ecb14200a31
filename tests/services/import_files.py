#!/usr/bin/python3
"""Writes the spreadsheets the import tests read, with real writers: openpyxl for .xlsx, the csv module
for .csv (UTF-8 with a byte-order mark, and GB18030 as Chinese Excel saves it)."""
import csv
import datetime
import sys

import openpyxl

out = sys.argv[1]

wb = openpyxl.Workbook()
ws = wb.active
ws.title = "户型表"
ws.append(["户型编号", "建筑面积", "套内面积", "房型", "简介"])
ws.append(["D1", 95.5, 80.25, "二室二厅", "新户型，南向"])          # 2 add
ws.append(["A1", 89.9, 70.3, "二室二厅", "南北通透，带阳台"])        # 3 unchanged
ws.append(["A2", 70, 54.2, "一室二厅", None])                      # 4 differs from the database
ws.append(["E1", "大约九十", 70, "二室二厅", None])                 # 5 not a number
ws.append([None, 90, 70, "二室二厅", None])                        # 6 no key
ws.append(["E2", "=1+1", 70, "二室二厅", None])                     # 7 formula, no cached value
ws.append(["E3", 120, 100, "复式", None])                          # 8 layout written without blanks
ws.append(["E4", 120, 100, "四室一厅", None])                       # 9 no such layout
ws.append(["D1", 95.5, 80.25, "二室二厅", None])                    # 10 duplicate in the file
ws.append([None, None, None, None, None])                          # empty row: skipped
wb.create_sheet("说明").append(["这张表不导入"])
wb.save(f"{out}/unittypes.xlsx")

wb = openpyxl.Workbook()
ws = wb.active
ws.append(["楼盘编号", "户型编号", "报价"])
ws.append([3010101, "A1", 4500.5])                # 2 number of 7 digits: padded to 03010101
ws.append(["03010102", "ZZ", 4500])               # 3 unknown unit type
ws.append(["0301", "A1", 4500])                   # 4 not eight characters
ws.append(["03010103", "A1", "面议"])             # 5 price not a number
ws.append(["03010104", "B1", "12345678901.2345"])  # 6 exact amount as text
ws.append(["01010101", "A1", 9999])               # 7 existing unit, other price
wb.save(f"{out}/units.xlsx")

wb = openpyxl.Workbook()
ws = wb.active
ws.append(["身份证号", "姓名", "性别", "出生日期", "手机"])
ws.append([110101199001011234, "赵六", "男", datetime.date(1990, 1, 1), "13900000000"])   # 2 id as number
ws.append(["110101199001011235", "钱七", "女", datetime.date(1991, 2, 3), 13900000001])   # 3 mobile as number
ws.append(["110101199001011236", "孙八", "女", datetime.datetime(1992, 12, 31, 0, 0), "13900000002"])  # 4 ok
for row in ws.iter_rows(min_row=2, min_col=4, max_col=4):
    for cell in row:
        cell.number_format = "yyyy/m/d"
wb.save(f"{out}/customers.xlsx")

rows = [
    ["身份证号", "姓名", "性别", "出生日期", "手机", "备注"],
    ["220101198005060011", "周九", "男", "1980/5/6", "13700000000", "要, \"南\"向\n高层"],   # 2 add, awkward memo
    ["220101198005060012", "吴十", "女", "2023/2/30", "", ""],                               # 3 impossible date
    ["220101198005060011", "周九", "男", "1980/5/6", "", ""],                                # 4 duplicate in file
    ["220101198005060013", "郑一", "x", "1980-05-06", "", ""],                               # 5 sex
    ["220101198005060014", "=1+1", "男", "1980-05-06", "", ""],                              # 6 formula-like
    ["220101198005060015", "长" * 10000, "男", "1980-05-06", "", ""],                        # 7 too long
    ["", "无名", "男", "1980-05-06", "", ""],                                                # 8 no key
    ["110108197000001001", "王建华", "男", "1970/1/10", "13910012000", ""],                  # 9 sample buyer, other name
]
with open(f"{out}/customers_utf8.csv", "w", encoding="utf-8-sig", newline="") as f:
    csv.writer(f).writerows(rows)
with open(f"{out}/customers_gb18030.csv", "w", encoding="gb18030", newline="") as f:
    csv.writer(f).writerows(rows)
