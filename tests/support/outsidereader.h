#pragma once
// Reads exported files back with outside readers (python3-openpyxl for workbooks, Python's csv module
// for CSV), never with the program's own code. The script prints JSON on standard output.
#include <QFile>
#include <QJsonDocument>
#include <QProcess>
#include <QStringList>
#include <QtTest>

namespace qv::test {

// Debian's interpreter, where python3-openpyxl is installed, before any other on the PATH.
inline QString pythonProgram()
{
    return QFile::exists("/usr/bin/python3") ? QStringLiteral("/usr/bin/python3") : QStringLiteral("python3");
}

inline QJsonDocument runPython(const QString& script, const QStringList& args)
{
    QProcess p;
    p.start(pythonProgram(), QStringList{"-c", script} + args);
    if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        qWarning("python failed: %s", p.readAllStandardError().constData());
        return {};
    }
    return QJsonDocument::fromJson(p.readAllStandardOutput());
}

// Every cell of the active sheet: {"title", "freeze", "filter", "rows": [[{"t","v","f","b"}...]...],
// "widths": [..]}. Dates come as ISO text, numbers as numbers.
inline QJsonDocument readXlsx(const QString& path)
{
    static const QString script = QStringLiteral(R"PY(
import json, sys, datetime, openpyxl
from openpyxl.utils import get_column_letter
wb = openpyxl.load_workbook(sys.argv[1])
ws = wb.active
rows = []
for row in ws.iter_rows():
    cells = []
    for c in row:
        v = c.value
        if isinstance(v, (datetime.datetime, datetime.date)):
            v = v.isoformat()
        cells.append({"t": c.data_type, "v": v, "f": c.number_format, "b": bool(c.font.b)})
    rows.append(cells)
widths = [ws.column_dimensions[get_column_letter(i + 1)].width for i in range(ws.max_column)]
print(json.dumps({"title": ws.title, "freeze": ws.freeze_panes, "filter": ws.auto_filter.ref,
                  "sheets": len(wb.sheetnames), "rows": rows, "widths": widths}))
)PY");
    return runPython(script, {path});
}

// The rows of a CSV file as Python's csv module reads it with the UTF-8-with-BOM codec, and whether
// the file began with the BOM and ended its lines with CRLF.
inline QJsonDocument readCsv(const QString& path)
{
    static const QString script = QStringLiteral(R"PY(
import csv, json, sys
raw = open(sys.argv[1], "rb").read()
with open(sys.argv[1], newline="", encoding="utf-8-sig") as f:
    rows = list(csv.reader(f))
body = raw.replace(b"\r\n", b"")
print(json.dumps({"bom": raw.startswith(b"\xef\xbb\xbf"), "crlf": raw.endswith(b"\r\n"),
                  "bareLf": raw.count(b"\n") - raw.count(b"\r\n"), "rows": rows}))
)PY");
    return runPython(script, {path});
}

}  // namespace qv::test
