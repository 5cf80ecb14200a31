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

// Writes the entry inside the caller's open write transaction, as the logged-in user
// (CurrentUserName; `user` overrides it, e.g. for a failed login) on this workstation.
void writeAudit(clsCurrentDb& db, const AuditEntry& entry, const QString& user = QString());

}  // namespace qv
