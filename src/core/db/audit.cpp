/*
 * Names audited rows, formats field changes and inserts audit rows into the audit table.
 * writeAudit relies on the caller's open transaction, while recordLogin opens and commits a
 * transaction of its own.
 */
#include "core/db/audit.h"
#include "core/db/session.h"
#include "model/schema.h"
#include <QDateTime>
#include <QSysInfo>

namespace qv {

const QString kPasswordChanged = "密码已修改";
const QString kNoUser = "（未登录）";
const QString kAuditAdd = "新增";
const QString kAuditChange = "修改";
const QString kAuditDelete = "删除";
const QString kAuditSign = "签订合同";
const QString kAuditAmend = "修改合同";
const QString kAuditVoid = "作废合同";
const QString kAuditLogin = "登录";
const QString kAuditLoginFailed = "登录失败";

QString auditKeyColumn(const QString& table)
{
    // The user table is named by UserName; other tables by their schema key, else their first
    // column; a table not in the schema gives an empty name.
    if (table.compare("tblUser", Qt::CaseInsensitive) == 0) return "UserName";
    const TableDef* t = findTable(table);
    if (!t) return QString();
    if (!t->key.isEmpty()) return t->key;
    return t->columns.isEmpty() ? QString() : t->columns.first().name;
}

bool isPasswordColumn(const QString& table, const QString& column)
{
    return table.compare("tblUser", Qt::CaseInsensitive) == 0 && column.compare("PassWord", Qt::CaseInsensitive) == 0;
}

QString auditChange(const QString& field, const QVariant& oldValue, const QVariant& newValue)
{
    // A null value shows as (空), so a field that was never set reads apart from one holding an
    // empty text.
    auto text = [](const QVariant& v) { return v.isNull() ? QString("(空)") : v.toString(); };
    return field + ": " + text(oldValue) + " -> " + text(newValue);
}

void writeAudit(clsCurrentDb& db, const AuditEntry& entry, const QString& user)
{
    // The host name is looked up once per run and reused.
    static const QString host = QSysInfo::machineHostName();
    // Work done before anyone logged in (a command-line mode) is still recorded, under this name.
    const QString who = !user.isEmpty() ? user : !CurrentUserName.isEmpty() ? CurrentUserName : kNoUser;
    // An empty change list is stored as NULL; several changes are joined with line breaks into one
    // value.
    db.ExeSql("insert into " + kAuditTable +
                  " (log_time, log_user, log_host, log_screen, log_table, log_key, log_action, log_changes)"
                  " values (?, ?, ?, ?, ?, ?, ?, ?)",
              QVariantList{QDateTime::currentDateTime().toString("yyyy-MM-dd HH:mm:ss"),
                           who, host, entry.screen, entry.table, entry.key,
                           entry.action, entry.changes.isEmpty() ? QVariant() : QVariant(entry.changes.join("\n"))});
}

void recordLogin(clsCurrentDb& db, const QString& user, bool succeeded)
{
    // Any std::exception from the transaction or the insert is swallowed; the Transaction's
    // destructor then rolls back the unfinished insert.
    try {
        Transaction t(db);
        writeAudit(db, {succeeded ? kAuditLogin : kAuditLoginFailed, "登录", QString(), QString(), {}}, user);
        t.commit();
    } catch (const std::exception&) {
    }
}

}  // namespace qv
