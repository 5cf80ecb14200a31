#include "core/db/audit.h"
#include "core/session.h"
#include "model/schema.h"
#include <QDateTime>
#include <QSysInfo>

namespace qv {

const QString kPasswordChanged = "密码已修改";

QString auditChange(const QString& field, const QVariant& oldValue, const QVariant& newValue)
{
    auto text = [](const QVariant& v) { return v.isNull() ? QString("(空)") : v.toString(); };
    return field + ": " + text(oldValue) + " -> " + text(newValue);
}

namespace {
// Work done from the command line has no program login: the system account stands for the user.
QString actingUser(const QString& given)
{
    if (!given.isEmpty()) return given;
    if (!CurrentUserName.isEmpty()) return CurrentUserName;
    const QString account = qEnvironmentVariable("USER", qEnvironmentVariable("USERNAME"));
    return account.isEmpty() ? QString("(命令行)") : "(命令行) " + account;
}
}  // namespace

void writeAudit(clsCurrentDb& db, const AuditEntry& entry, const QString& user)
{
    static const QString host = QSysInfo::machineHostName();
    db.ExeSql("insert into " + kAuditTable +
                  " (log_time, log_user, log_host, log_screen, log_table, log_key, log_action, log_changes)"
                  " values (?, ?, ?, ?, ?, ?, ?, ?)",
              QVariantList{QDateTime::currentDateTime().toString("yyyy-MM-dd HH:mm:ss"),
                           actingUser(user), host, entry.screen, entry.table, entry.key,
                           entry.action, entry.changes.isEmpty() ? QVariant() : QVariant(entry.changes.join("\n"))});
}

}  // namespace qv
