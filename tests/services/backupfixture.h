#pragma once
// What the backup tests compare: every row of every table, as the program shows it, and outside readers
// (the sqlite3 and psql tools) for files and server databases.
#include "core/db/currentdb.h"
#include "model/schema.h"
#include <QProcess>
#include <QStringList>
#include <QtTest>

namespace qv::test {

// Every table's rows in key order (the payment plan in append order), each row as its fields' texts.
inline QStringList tableRows(clsCurrentDb& db, const TableDef& t)
{
    QStringList out;
    auto rs = db.OpenRecordset("select * from " + t.name);
    for (int r = 0; r < rs->RecordCount(); ++r) {
        rs->setAbsolutePosition(r);
        QStringList fields;
        for (int i = 0; i < rs->fieldCount(); ++i) fields << (rs->isNull(i) ? QString("<null>") : rs->text(i));
        out << fields.join(" | ");
    }
    return out;
}

inline QMap<QString, QStringList> allRows(clsCurrentDb& db)
{
    QMap<QString, QStringList> out;
    for (const TableDef& t : schemaTables()) out.insert(t.name, tableRows(db, t));
    return out;
}

// The output of the sqlite3 tool for one statement on a file (lines, no headers).
inline QString sqliteTool(const QString& file, const QString& sql)
{
    QProcess p;
    p.start("sqlite3", {"-batch", "-readonly", file, sql});
    if (!p.waitForFinished(60000)) return "<sqlite3 did not finish>";
    return QString::fromUtf8(p.readAllStandardOutput()).trimmed() + QString::fromUtf8(p.readAllStandardError()).trimmed();
}

// The same with psql on a server database, given as libpq's "host=... port=... user=... dbname=...".
inline QString psqlTool(const QString& conninfo, const QString& sql)
{
    QProcess p;
    p.start("psql", {"-X", "-A", "-t", "-q", "-v", "ON_ERROR_STOP=1", "-d", conninfo, "-c", sql});
    if (!p.waitForFinished(60000)) return "<psql did not finish>";
    return QString::fromUtf8(p.readAllStandardOutput()).trimmed() + QString::fromUtf8(p.readAllStandardError()).trimmed();
}

inline QString conninfo(const ConnectionSettings& s)
{
    return QString("host=%1 port=%2 user=%3 dbname=%4").arg(s.pgHost).arg(s.pgPort).arg(s.pgUser, s.pgDatabase);
}

// Count of rows of a table through the engine's own tool.
inline qint64 toolCount(const ConnectionSettings& s, const QString& table)
{
    const QString sql = "select count(*) from " + table;
    const QString out = s.engine == ConnectionSettings::Engine::SQLite ? sqliteTool(s.sqlitePath, sql)
                                                                       : psqlTool(conninfo(s), sql);
    bool ok = false;
    const qint64 n = out.toLongLong(&ok);
    return ok ? n : -1;
}

}  // namespace qv::test
