#pragma once
// The audit records as stored, for the service tests: what each one says, oldest first.
#include "core/db/currentdb.h"
#include "model/schema.h"
#include "support/testdb.h"
#include <QStringList>
#include <QVector>

namespace qv::test {

struct AuditRow {
    QString screen, table, key, action;
    QStringList changes;
};

inline QVector<AuditRow> auditRows()
{
    auto rs = CurrentDb().OpenRecordset(
        "select log_screen, log_table, log_key, log_action, log_changes from " + kAuditTable + " order by log_id");
    QVector<AuditRow> rows;
    for (rs->MoveFirst(); !rs->Eof(); rs->MoveNext())
        rows.push_back({rs->text("log_screen"), rs->text("log_table"), rs->text("log_key"), rs->text("log_action"),
                        rs->isNull(rs->fieldIndex("log_changes")) ? QStringList()
                                                                  : rs->text("log_changes").split('\n')});
    return rows;
}

// Another workstation takes the audit table away: every write that records itself must now fail
// whole, the change with its record.
// (This session is opened first: opening checks that every table is there.)
inline void breakAuditTable(TestDb& db)
{
    CurrentDb();
    db.otherWorkstation()->ExeSql("drop table " + kAuditTable);
}

}  // namespace qv::test
