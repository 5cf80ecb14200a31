#include "core/firststart.h"
#include "core/appservices.h"
#include "core/db/createdb.h"
#include "core/db/dberror.h"
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace qv {

FirstStart prepareDataFolder(const QString& folder)
{
    FirstStart result;
    result.folder = folder;
    const QString target = folder + "Data.mdb";
    // Settings of any kind mean the folder is in use: they may name a server or a database on a share that is
    // out of reach just now, and an empty Data.mdb made here would from then on win over it.
    if (QFileInfo::exists(target) || QFileInfo::exists(folder + "UserDefault.ini")) return result;
    if (!QDir().mkpath(folder)) {
        result.error = "无法建立数据文件夹：" + QDir::toNativeSeparators(folder);
        return result;
    }
    // Built under another name and renamed once complete: a failure leaves no half-made Data.mdb behind.
    const QString part = target + ".part";
    QFile::remove(part);
    try {
        ConnectionSettings s;
        s.sqlitePath = part;
        s.createIfMissing = true;
        clsCurrentDb db(s);
        createDatabase(db, false);
    } catch (const std::exception& e) {
        QFile::remove(part);
        result.error = "无法建立数据库 " + QDir::toNativeSeparators(target) + "：" + describe(e);
        return result;
    }
    if (!QFile::rename(part, target)) {
        QFile::remove(part);
        result.error = "无法建立数据库 " + QDir::toNativeSeparators(target);
        return result;
    }
    result.created = true;
    return result;
}

QString firstStartMessage(const FirstStart& made)
{
    const QString folder = QDir::toNativeSeparators(made.folder);
    if (!made.error.isEmpty()) return made.error;
    return "欢迎使用" + AppTitle() + "！\n\n本程序的数据保存在文件夹：\n" + folder +
           "\n\n其中 Data.mdb 是数据库，UserDefault.ini 是设置文件，Attachment 是附件文件夹。"
           "备份时请复制整个文件夹。\n\n首次登录用户：admin";
}

}  // namespace qv
