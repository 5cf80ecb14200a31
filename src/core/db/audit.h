#pragma once
// The audit trail: who changed what, when and from which workstation. Every change of data is
// recorded by the code that makes it, inside the same write transaction, so a change that rolls
// back leaves no record and a record never describes a change that did not land.
#include "core/db/currentdb.h"
#include <QStringList>
#include <QVariant>

namespace qv {

struct AuditEntry {
    QString action;       // "新增", "修改", "删除", "签订合同", "修改合同", "作废合同", "保留", "取消保留",
                          // "恢复数据库", "登录", "登录失败", ...
    QString screen;       // the screen's caption (or the command-line mode) that made the change
    QString table;        // the table changed; empty for a login
    QString key;          // the changed row's key, as text
    QStringList changes;  // one line per changed field: "字段: 旧值 -> 新值"
};

// One line of `changes`; a password field must never be passed here (use kPasswordChanged).
QString auditChange(const QString& field, const QVariant& oldValue, const QVariant& newValue);
// What the trail records instead of a password.
extern const QString kPasswordChanged;   // "密码已修改"

// The user named for work done without a login (command-line modes).
extern const QString kNoUser;   // "（未登录）"

// The actions of the record pattern and of the contract screen.
extern const QString kAuditAdd;          // "新增"
extern const QString kAuditChange;       // "修改"
extern const QString kAuditDelete;       // "删除"
extern const QString kAuditSign;         // "签订合同"
extern const QString kAuditAmend;        // "修改合同"
extern const QString kAuditVoid;         // "作废合同"
extern const QString kAuditLogin;        // "登录"
extern const QString kAuditLoginFailed;  // "登录失败"

// The column a table's rows are named by in the trail: its key, the user name for the user table
// (its number means nothing to a reader), the contract number for the payment plan (no key).
QString auditKeyColumn(const QString& table);
// Whether a column holds a password (recorded only as kPasswordChanged).
bool isPasswordColumn(const QString& table, const QString& column);

// Writes the entry inside the caller's open write transaction, as the logged-in user
// (CurrentUserName; `user` overrides it, e.g. for a failed login) on this workstation.
void writeAudit(clsCurrentDb& db, const AuditEntry& entry, const QString& user = QString());

// A login or a failed login, in a transaction of its own. The login does not depend on it: a
// database that cannot be written at the moment (locked, a read-only copy) still lets users in, so a
// failure to record is not reported.
void recordLogin(clsCurrentDb& db, const QString& user, bool succeeded);

}  // namespace qv
