/*
 * Decides where the program, its settings and its default database live, reads and writes
 * UserDefault.ini through IniFile, and finds the database file and its attachment folder. A test
 * override, when set, replaces both the program folder and the data folder. LocateDatabase builds
 * on DataFolder and ReadIni and sets the shared AttachmentFolder as a side effect.
 */
#include "core/db/configuration.h"
#include "core/db/dberror.h"
#include "core/db/inifile.h"
#include "core/db/session.h"
#include "core/db/sessionhandlers.h"
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace qv {

namespace {
QString appFolderOverride;
const QChar sep = QDir::separator();
}  // namespace


QString AppFolder()
{
    // Every folder returned ends in the native separator, so callers append file names directly.
    QString folder = appFolderOverride.isEmpty() ? QCoreApplication::applicationDirPath() : appFolderOverride;
    folder = QDir::toNativeSeparators(folder);
    if (!folder.endsWith(sep)) folder += sep;
    return folder;
}

void setAppFolderForTests(const QString& folder) { appFolderOverride = folder; }

namespace {
QString withSeparator(QString folder)
{
    folder = QDir::toNativeSeparators(folder);
    if (!folder.endsWith(sep)) folder += sep;
    return folder;
}
}  // namespace

QString UserDataFolder()
{
    // The generic location, so the folder is the same whatever name the running binary or QCoreApplication has.
    return withSeparator(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + "/Quvela");
}

QString chooseDataFolder(const QString& programFolder, const QString& userFolder)
{
    // The program folder wins only when it already holds the settings or the database and is
    // writable; e.g. a writable folder with only Data.mdb is chosen, a read-only one holding both
    // is not.
    const bool holdsData = QFileInfo(programFolder + "UserDefault.ini").isFile() ||
                           QFileInfo(programFolder + "Data.mdb").isFile();
    return holdsData && QFileInfo(programFolder).isWritable() ? programFolder : userFolder;
}

QString DataFolder()
{
    if (!appFolderOverride.isEmpty()) return AppFolder();
    // The static fixes the choice for the rest of the run; with a test override the choice is
    // skipped and never cached.
    static const QString chosen = chooseDataFolder(AppFolder(), UserDataFolder());
    return chosen;
}

bool DataFolderIsUsers() { return appFolderOverride.isEmpty() && DataFolder() == UserDataFolder(); }

QString IniPath() { return DataFolder() + "UserDefault.ini"; }

QString ReadIni(const QString& key) { return IniFile(IniPath(), "UserDefault").value(key); }

QString ReadIni(const QString& key, const QString& defaultValue)
{
    QString stored = ReadIni(key);
    // An empty stored value with a non-empty default writes the default back, so the file gains
    // the key on first read; an empty default just returns the empty value.
    if (stored.isEmpty() && !defaultValue.isEmpty()) {
        WriteIni(key, defaultValue);
        return defaultValue;
    }
    return stored;
}

void WriteIni(const QString& key, const QString& value)
{
    // An unwritable file keeps its old value; nothing is reported.
    IniFile(IniPath(), "UserDefault").setValue(key, value);
}

QString LocateDatabase()
{
    auto existsAsFile = [](const QString& p) { return !p.isEmpty() && QFileInfo(p).isFile(); };
    QString path;
    QString folder;
    const QString local = DataFolder() + "Data.mdb";
    if (ReadIni("DataBaseEngine").compare("PostgreSQL", Qt::CaseInsensitive) == 0) {
        folder = DataFolder();   // a server database: no file to locate, attachments stay with the settings
    } else if (existsAsFile(local)) {
        path = local;
        folder = DataFolder();
    } else {
        // Without a local Data.mdb the path remembered in the settings is tried; a path whose file
        // is gone counts as none.
        path = ReadIni("DataBaseFilePath");
        if (!existsAsFile(path)) path.clear();
        if (path.isEmpty()) {
            const auto& ask = sessionHandlers().askDatabaseFile;
            if (!ask)
                throw DbError("找不到数据库文件：" + QDir::toNativeSeparators(local) +
                                  "\n请把数据库放到该位置，或在设置文件中用 DataBaseFilePath 指明它。",
                              DbErrorKind::CannotOpen);
            path = ask();   // the answer also remembers it ("DataBaseFilePath")
        }
        // The folder is the path up to and including its last separator; a bare file name gives an
        // empty folder, so the attachment folder is then relative to the working directory.
        const int cut = path.lastIndexOf(sep);
        folder = cut >= 0 ? path.left(cut + 1) : QString();
    }
    const bool server = ReadIni("DataBaseEngine").compare("PostgreSQL", Qt::CaseInsensitive) == 0;
    auto prepared = [](const QString& base) {
        const QString attachment = base + "Attachment";
        return QFileInfo(attachment).isDir() || QDir().mkdir(attachment);
    };
    // Only a server database falls back to the per-application data location; a file database
    // keeps the folder beside its file.
    if (!prepared(folder) && server) {
        // An installed program's folder is read-only; the server's attachments are this workstation's
        // own anyway, so they go to the user's data folder.
        const QString own = QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation);
        if (!own.isEmpty() && QDir().mkpath(own)) folder = QDir::toNativeSeparators(own) + sep;
    }
    const QString attachment = folder + "Attachment";
    AttachmentFolder = attachment + sep;
    // The folder is checked again after any fallback; a plain file already using the name gets its
    // own message, any other failure the permissions message.
    if (!prepared(folder)) {
        const QString shown = QDir::toNativeSeparators(QFileInfo(attachment).absoluteFilePath());
        if (QFileInfo::exists(attachment))
            throw DbError("无法创建附件文件夹：" + shown + "\n该位置已有一个同名的文件。请把这个文件改名或移走，然后重新启动程序。");
        throw DbError("无法创建附件文件夹：" + shown + "\n所在的文件夹是只读的，或本用户没有写入权限。请让管理员开放该文件夹的写入权限"
                      "（或把数据库放到可写的文件夹中），然后重新启动程序。");
    }
    return path;
}

}  // namespace qv
