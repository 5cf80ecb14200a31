/*
 * Turns engine failures into DbErrors that tell the user what went wrong and what to do.
 * sqliteFault decides from SQLite's extended result codes, postgresFault from a statement's
 * SQLSTATE and the driver's connection state, and postgresConnectFault from the flags of a refused
 * connection plus the connection settings. schemaMismatch names what a database lacks. Each
 * mapping sets a DbErrorKind next to the message, so callers can react by kind. withDetail adds
 * the engine's own text as the last part. A code that no branch matches gets a generic message and
 * no kind.
 */
#include "core/db/engineerror.h"
#include "core/db/currentdb.h"
#include "core/db/dialect.h"
#include <QDir>
#include <sqlite3.h>

namespace qv {

const QString kServerConnectionLost = "与数据库服务器的连接已断开";
const QString kFileConnectionLost = "与数据库文件的连接已断开";

namespace {
const QString kPasswordPlaces =
    "PostgreSQL 的密码文件（Linux 为 ~/.pgpass，Windows 为 %APPDATA%\\postgresql\\pgpass.conf）或环境变量 PGPASSWORD";
}

// For example, an engineText of "  disk I/O error\n" is trimmed and added on a new line after the
// detail label. If the message already contains that trimmed text, it is left out, so it never
// appears twice.
QString withDetail(const QString& message, const QString& engineText)
{
    const QString detail = engineText.trimmed();
    if (detail.isEmpty() || message.contains(detail)) return message;
    return message + "\n详细信息：" + detail;
}

// The first switch compares the full extended code. The moved-file case has to come here: masked
// to its low byte, SQLITE_READONLY_DBMOVED becomes SQLITE_READONLY and would be reported as a
// permission problem. Other constraint failures, such as NOT NULL, mask to SQLITE_CONSTRAINT,
// which the second switch does not list, so they end in the generic message.
DbError sqliteFault(int extendedCode, const QString& engineText)
{
    switch (extendedCode) {
    case SQLITE_CONSTRAINT_UNIQUE:
    case SQLITE_CONSTRAINT_PRIMARYKEY:
        // kKeyClash is only the start of the description, so the engine's text follows it
        // directly, without the detail label.
        return DbError(kKeyClash + engineText, DbErrorKind::KeyClash);
    case SQLITE_READONLY_DBMOVED:
        // The file was deleted, renamed or its folder went away under the open connection.
        return DbError(withDetail(kFileConnectionLost + "：数据库文件已不在原来的位置（可能被移走、删除，或网络文件夹已断开）。"
                                  "请确认数据库文件可以访问后按“重试”。", engineText),
                       DbErrorKind::ConnectionLost);
    default: break;
    }
    // The low byte is the primary result code, so each extended variant lands in its family. For
    // example, an extended SQLITE_IOERR_* code is reported as a lost connection and
    // SQLITE_BUSY_SNAPSHOT as Busy.
    switch (extendedCode & 0xff) {
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        return DbError("数据库文件正被其他程序独占使用，暂时无法访问：" + engineText +
                           "\n请等其他工作站完成操作后再试。",
                       DbErrorKind::Busy);
    case SQLITE_INTERRUPT:
        return DbError("操作已取消，本次没有保存。", DbErrorKind::Cancelled);
    case SQLITE_NOTADB:
        return DbError("所选文件不是本程序的数据库（SQLite 数据库文件），可能是旧的 Access 文件或其他文件：" + engineText +
                           "\n请选择本程序的数据库文件 Data.mdb。",
                       DbErrorKind::NotADatabase);
    case SQLITE_CORRUPT:
        return DbError(withDetail("数据库文件已损坏，无法读取。请停止在这个文件上操作，用最近的备份恢复数据库，或与管理员联系。",
                                  engineText),
                       DbErrorKind::Corrupt);
    case SQLITE_READONLY:
    case SQLITE_PERM:
        return DbError(withDetail("数据库文件是只读的，不能保存修改。请检查数据库文件和它所在文件夹的写入权限"
                                  "（只读的共享文件夹、只读属性），本次没有保存。",
                                  engineText),
                       DbErrorKind::ReadOnly);
    case SQLITE_FULL:
        return DbError(withDetail("磁盘已满，本次没有保存。请清理数据库所在的磁盘后再试。", engineText),
                       DbErrorKind::DiskFull);
    case SQLITE_CANTOPEN:
        return DbError(withDetail("无法打开数据库文件。请确认文件存在、所在文件夹（网络共享）可以访问，"
                                  "并且本用户有读写权限。",
                                  engineText),
                       DbErrorKind::CannotOpen);
    // A read or write error on the file is reported as a lost connection, so the user is asked to
    // retry once the file can be reached again.
    case SQLITE_IOERR:
        return DbError(withDetail(kFileConnectionLost + "：读写数据库文件时出错（网络文件夹可能已断开）。"
                                  "请确认数据库文件可以访问后按“重试”。",
                                  engineText),
                       DbErrorKind::ConnectionLost);
    default: break;
    }
    return DbError(withDetail("数据库操作失败，本次操作没有完成。", engineText));
}

// Exact codes are tested before class prefixes, and the order decides the result. For example,
// 23505 with connectionBad set is still reported as KeyClash, because that test runs before the
// connectionBad test.
DbError postgresFault(const QString& sqlstate, const QString& engineText, bool connectionBad)
{
    const QString cls = sqlstate.left(2);
    if (sqlstate == "23505") return DbError(kKeyClash + engineText, DbErrorKind::KeyClash);
    // The codes for lock not available, deadlock and serialization failure all mean another
    // workstation holds the data, so they are reported as Busy.
    if (sqlstate == "55P03" || sqlstate == "40P01" || sqlstate == "40001")
        return DbError("数据库正被其他工作站占用，等待超时，本次没有保存：" + engineText + "\n请稍后再试。",
                       DbErrorKind::Busy);
    if (sqlstate == "57014") return DbError("操作已取消，本次没有保存。", DbErrorKind::Cancelled);
    // Class 08, the server shutdown and startup codes, or a connection the driver marked unusable
    // all become ConnectionLost. This overrides every class tested below.
    if (cls == "08" || sqlstate == "57P01" || sqlstate == "57P02" || sqlstate == "57P03" || connectionBad)
        return DbError(withDetail(kServerConnectionLost + "。请检查网络和数据库服务器，然后按“重试”。", engineText),
                       DbErrorKind::ConnectionLost);
    if (sqlstate == "42P01" || sqlstate == "42703")
        return DbError(withDetail("数据库的结构与本程序版本不符（缺少表或列）。请使用与本程序版本相符的数据库，或与管理员联系。",
                                  engineText),
                       DbErrorKind::SchemaMismatch);
    if (sqlstate == "53100")
        return DbError(withDetail("数据库服务器的磁盘已满，本次没有保存。请通知管理员清理服务器磁盘。", engineText),
                       DbErrorKind::DiskFull);
    // A read-only transaction and a missing privilege both become ReadOnly, with the same message.
    if (sqlstate == "25006" || sqlstate == "42501")
        return DbError(withDetail("没有在数据库服务器上修改数据的权限，本次没有保存。请与管理员联系。", engineText),
                       DbErrorKind::ReadOnly);
    if (cls == "XX")
        return DbError(withDetail("数据库服务器报告数据损坏或内部错误。请与管理员联系。", engineText), DbErrorKind::Corrupt);
    if (cls == "28") return DbError(withDetail("数据库服务器拒绝了登录。请检查" + kPasswordPlaces + "中的密码。", engineText),
                                    DbErrorKind::AuthFailed);
    return DbError(withDetail("数据库操作失败，本次操作没有完成。", engineText));
}

// The order of the tests matters. An unresolved host comes first. Next is a rejected password:
// 28P01, or any class 28 code when a password was sent. After that comes a password the server
// needed but none was found, then any other class 28 refusal as a login not allowed, then a
// missing database, then a full connection table. Anything else counts as unreachable.
DbError postgresConnectFault(const ConnectionSettings& s, const ConnectFailure& f)
{
    // An empty PgHost is shown as localhost in the message.
    const QString host = s.pgHost.isEmpty() ? QString("localhost") : s.pgHost;
    const QString user = s.pgUser;
    if (f.hostUnknown)
        return DbError(withDetail(QString("找不到数据库服务器“%1”：这个主机名无法解析。请检查 UserDefault.ini 中的 PgHost "
                                          "是否写错，以及本机的网络连接。").arg(host),
                                  f.engineText),
                       DbErrorKind::UnknownHost);
    if (f.sqlstate == "28P01" || (f.sqlstate.startsWith("28") && f.passwordUsed))
        return DbError(withDetail(QString("数据库服务器拒绝了用户“%1”的密码。请在 %2 中写入正确的密码。").arg(user, kPasswordPlaces),
                                  f.engineText),
                       DbErrorKind::AuthFailed);
    if (f.needsPassword)
        return DbError(withDetail(QString("数据库服务器要求用户“%1”的密码，但没有找到密码。请在 %2 中写入密码。").arg(user, kPasswordPlaces),
                                  f.engineText),
                       DbErrorKind::AuthFailed);
    if (f.sqlstate.startsWith("28"))
        return DbError(withDetail(QString("数据库服务器不允许用户“%1”登录。请检查 UserDefault.ini 中的 PgUser，"
                                          "或请管理员在服务器上允许这台工作站登录。").arg(user),
                                  f.engineText),
                       DbErrorKind::AuthFailed);
    if (f.sqlstate == "3D000")
        return DbError(withDetail(QString("数据库服务器上没有名为“%1”的数据库。请检查 UserDefault.ini 中的 PgDatabase，"
                                          "或先用 --create-database 建立数据库。").arg(s.pgDatabase),
                                  f.engineText),
                       DbErrorKind::UnknownDatabase);
    if (f.sqlstate == "53300")
        return DbError(withDetail("数据库服务器的连接数已满。请关闭不用的工作站程序后按“重试”，或请管理员调整服务器设置。",
                                  f.engineText),
                       DbErrorKind::ServerUnreachable);
    // When the attempt timed out, the "no answer" phrase fills %2; otherwise %2 is empty.
    const QString where = QString("%1（端口 %2）").arg(QDir::toNativeSeparators(host)).arg(s.pgPort);
    return DbError(withDetail(QString("无法连接数据库服务器 %1：服务器没有运行、%2或拒绝了连接。服务器可能正在重新启动，"
                                      "请稍候按“重试”；如果服务器地址或端口有变，请检查 UserDefault.ini 中的 PgHost、PgPort。")
                                  .arg(where, f.timedOut ? QString("没有应答（网络不通）") : QString()),
                              f.engineText),
                   DbErrorKind::ServerUnreachable);
}

// The missing names are joined with the Chinese enumeration comma, for example "A、B.c".
DbError schemaMismatch(const QStringList& missing)
{
    return DbError("数据库的结构与本程序版本不符，缺少：" + missing.join("、") +
                       "。\n这个数据库不是本程序建立的，或被改动过。请使用与本程序版本相符的数据库，或与管理员联系。",
                   DbErrorKind::SchemaMismatch);
}

}  // namespace qv
