/*
 * Creates the schema and seeds a new database with the first administrator and, optionally, a
 * second user and the sample office rows.
 */
#include "core/db/createdb.h"
#include "core/db/dberror.h"
#include "core/db/password.h"
#include "model/schema.h"
#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>

namespace qv {

void insertRows(clsCurrentDb& db, const TableRows& rows)
{
    const TableDef* t = findTable(rows.table);
    // Auto-number columns are left out, so each row's values must follow the remaining columns in
    // order; an unknown table or no rows does nothing.
    if (!t || rows.rows.isEmpty()) return;
    QStringList cols, marks;
    for (const auto& c : t->columns) {
        if (c.type == ValueType::AutoNumber) continue;
        cols << c.name;
        marks << "?";
    }
    QSqlQuery q(db.connection());
    q.prepare("insert into " + t->name + " (" + cols.join(", ") + ") values (" + marks.join(", ") + ")");
    for (const auto& r : rows.rows) {
        for (int i = 0; i < r.size(); ++i) q.bindValue(i, db.dialect().bindValue(r[i]));
        // A failing row throws; rows already inserted stay until the caller's transaction rolls
        // back.
        if (!q.exec()) throw db.failure(q.lastError());
    }
}

void createDatabase(clsCurrentDb& db, bool withSampleData)
{
    db.createSchema();
    Transaction t(db);
    db.ExeSql("insert into tblUser (UserName, PassWord, UserLevel, userID) values (?, ?, ?, ?)",
              QVariantList{"admin", hashPassword(defaultLoginPassword()), 1, 1});
    if (withSampleData) {
        db.ExeSql("insert into tblUser (UserName, PassWord, UserLevel, userID) values (?, ?, ?, ?)",
                  QVariantList{"zhouqian", hashPassword(defaultLoginPassword()), 3, 3});
        for (const auto& rows : sampleOffice()) insertRows(db, rows);
    }
    t.commit();
}

}  // namespace qv
