#include "core/appservices.h"
#include "core/dberror.h"
#include "core/inifile.h"
#include "core/prompt.h"
#include "core/session.h"
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QLineEdit>
#include <QPainter>
#include <QPrinter>
#include <QStandardPaths>
#include <QWidget>

namespace qv {

bool LoginSucceeded = false;
QString CurrentUserName;
QString CurrentUserLevel;
QString AttachmentFolder;

namespace {
QString appFolderOverride;
const QChar sep = QDir::separator();
}  // namespace

QString EditionLabel() { return QStringLiteral("2026标准版"); }
QString AppTitle() { return QStringLiteral("Quvela售楼管理系统"); }
QString AppVersion() { return QStringLiteral("1.0.0"); }

QString AppFolder()
{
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
    const bool holdsData = QFileInfo(programFolder + "UserDefault.ini").isFile() ||
                           QFileInfo(programFolder + "Data.mdb").isFile();
    return holdsData && QFileInfo(programFolder).isWritable() ? programFolder : userFolder;
}

QString DataFolder()
{
    if (!appFolderOverride.isEmpty()) return AppFolder();
    static const QString chosen = chooseDataFolder(AppFolder(), UserDataFolder());
    return chosen;
}

bool DataFolderIsUsers() { return appFolderOverride.isEmpty() && DataFolder() == UserDataFolder(); }

QString IniPath() { return DataFolder() + "UserDefault.ini"; }

QString ReadIni(const QString& key) { return IniFile(IniPath(), "UserDefault").value(key); }

QString ReadIni(const QString& key, const QString& defaultValue)
{
    QString stored = ReadIni(key);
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

int ShowMessage(const QString& text, int flags)
{
    return prompt().message(text, flags, "Tavrin-" + EditionLabel());
}

bool CheckRequired(QWidget* form)
{
    // findChildren walks each parent's children in creation order: the form's control order.
    for (QLineEdit* edit : form->findChildren<QLineEdit*>()) {
        if (edit->property("Tag").toString() != "1") continue;
        if (edit->text().isEmpty()) {
            ShowMessage("必填项,不允许为空!", vbInformation);
            edit->setFocus();
            return false;
        }
    }
    return true;
}

void SetTopMost(QWidget* window, short mode)
{
    if (!window || (mode != -1 && mode != -2)) return;
    const bool on = mode == -1;
    if (window->windowFlags().testFlag(Qt::WindowStaysOnTopHint) == on) return;
    const QRect geometry = window->geometry();
    const bool visible = window->isVisible();
    window->setWindowFlag(Qt::WindowStaysOnTopHint, on);
    window->setGeometry(geometry);
    if (visible) window->show();
}

void DecorateCaptions()
{
    const QString label = EditionLabel();
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (w->windowType() == Qt::Desktop || w->inherits("QMenu")) continue;
        if (!w->windowTitle().contains(label)) w->setWindowTitle(w->windowTitle() + "-" + label);
    }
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
        path = ReadIni("DataBaseFilePath");
        if (!existsAsFile(path)) path.clear();
        if (path.isEmpty()) {
            QString typed;
            for (;;) {
                const QString prefill =
                    typed.isEmpty() ? QDir::toNativeSeparators("//fileserver/sales/Data.mdb") : typed;
                auto answer = prompt().input("程序同一目录下没有对应数据库,请输入数据位置!",
                                             "Tavrin-" + EditionLabel(), prefill);
                typed = answer ? answer->trimmed() : QString();
                if (typed.isEmpty()) prompt().endProgram(0);
                if (existsAsFile(typed)) break;
            }
            path = typed;
            WriteIni("DataBaseFilePath", path);
        }
        const int cut = path.lastIndexOf(sep);
        folder = cut >= 0 ? path.left(cut + 1) : QString();
    }
    const bool server = ReadIni("DataBaseEngine").compare("PostgreSQL", Qt::CaseInsensitive) == 0;
    auto prepared = [](const QString& base) {
        const QString attachment = base + "Attachment";
        return QFileInfo(attachment).isDir() || QDir().mkdir(attachment);
    };
    if (!prepared(folder) && server) {
        // An installed program's folder is read-only; the server's attachments are this workstation's
        // own anyway, so they go to the user's data folder.
        const QString own = QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation);
        if (!own.isEmpty() && QDir().mkpath(own)) folder = QDir::toNativeSeparators(own) + sep;
    }
    const QString attachment = folder + "Attachment";
    AttachmentFolder = attachment + sep;
    if (!prepared(folder)) {
        const QString shown = QDir::toNativeSeparators(QFileInfo(attachment).absoluteFilePath());
        if (QFileInfo::exists(attachment))
            throw DbError("无法创建附件文件夹：" + shown + "\n该位置已有一个同名的文件。请把这个文件改名或移走，然后重新启动程序。");
        throw DbError("无法创建附件文件夹：" + shown + "\n所在的文件夹是只读的，或本用户没有写入权限。请让管理员开放该文件夹的写入权限"
                      "（或把数据库放到可写的文件夹中），然后重新启动程序。");
    }
    return path;
}

void placeTwips(QWidget* w, const QString& name, int x, int y, int width, int height)
{
    w->setObjectName(name);
    w->setGeometry(tw(x), tw(y), tw(width), tw(height));
}

void setScreenBackground(QWidget* w)
{
    QPalette pal = w->palette();
    pal.setColor(QPalette::Window, QColor(255, 255, 192));
    w->setPalette(pal);
    w->setAutoFillBackground(true);
}

bool paintImageOnPrinter(QPrinter& printer, const QImage& image)
{
    QPainter painter;
    if (!painter.begin(&printer)) return false;
    const double imageDpi = image.dotsPerMeterX() > 0 ? image.dotsPerMeterX() * 0.0254 : 96.0;
    const double scale = printer.resolution() / imageDpi;
    painter.scale(scale, scale);
    painter.drawImage(QPoint(0, 0), image);
    return painter.end();
}

bool paintPagesOnPrinter(QPrinter& printer, const QVector<QImage>& pages)
{
    if (pages.isEmpty()) return false;
    QPainter painter;
    if (!painter.begin(&printer)) return false;
    for (int i = 0; i < pages.size(); ++i) {
        if (i > 0 && !printer.newPage()) {
            painter.end();
            return false;
        }
        const QImage& image = pages[i];
        const double imageDpi = image.dotsPerMeterX() > 0 ? image.dotsPerMeterX() * 0.0254 : 96.0;
        const double scale = printer.resolution() / imageDpi;
        painter.save();
        painter.scale(scale, scale);
        painter.drawImage(QPoint(0, 0), image);
        painter.restore();
    }
    return painter.end();
}

}  // namespace qv
