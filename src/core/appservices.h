#pragma once
// Program-wide services: program folder, configuration file, the program's message box,
// required-field check, topmost switch, caption decoration, database location.
#include <QString>
#include <QVector>
#include <utility>

class QWidget;
class QPrinter;
class QImage;

namespace qv {

QString EditionLabel();
QString AppTitle();                       // the application title (default message-box title)
QString AppVersion();                     // "1.0.0"

QString AppFolder();                      // program folder, always ending in the separator
void setAppFolderForTests(const QString& folder);   // empty restores the real one

// Where the settings file and the default database live. The program folder, as it always was, when it is
// writable and already holds UserDefault.ini or Data.mdb (a copied-in office, ./run.sh); otherwise (an installed
// program in /usr/bin) the user's own data folder, UserDataFolder(). Decided once per run; tests set it with
// setAppFolderForTests. Always ends in the separator.
QString DataFolder();
QString UserDataFolder();                 // ~/.local/share/Quvela/ (XDG_DATA_HOME respected), ending in the separator
bool DataFolderIsUsers();                 // DataFolder() is UserDataFolder(), not the program folder
// The rule behind DataFolder, on given folders (both ending in the separator).
QString chooseDataFolder(const QString& programFolder, const QString& userFolder);

QString IniPath();                        // DataFolder() + "UserDefault.ini"
QString ReadIni(const QString& key);
QString ReadIni(const QString& key, const QString& defaultValue);
void WriteIni(const QString& key, const QString& value);

int ShowMessage(const QString& prompt, int flags);
bool CheckRequired(QWidget* form);
void SetTopMost(QWidget* window, short mode);
void DecorateCaptions();
QString LocateDatabase();

// Paints the image at page position (0,0) at its own size, scaled from its resolution to the printer's.
bool paintImageOnPrinter(QPrinter& printer, const QImage& image);
// The same for several images, one page each.
bool paintPagesOnPrinter(QPrinter& printer, const QVector<QImage>& pages);

// Twips to pixels (15 twips a pixel), for geometry given in twips.
constexpr int tw(int twips) { return twips / 15; }

// Places a child widget at a position and size given in twips, and names it (objectName) as its control.
void placeTwips(QWidget* w, const QString& name, int x, int y, int width, int height);
// Makes a child widget of `parent` and places it as placeTwips does; further arguments go to its
// constructor before the parent (a caption, a title): place<QPushButton>(frame, "cmdfind", ..., "查询").
template <typename W, typename... Args>
W* place(QWidget* parent, const char* name, int x, int y, int width, int height, Args&&... args)
{
    auto* w = new W(std::forward<Args>(args)..., parent);
    placeTwips(w, QString::fromUtf8(name), x, y, width, height);
    return w;
}
// The same at a point, the widget at its own size (a caption that sizes itself to its text).
template <typename W, typename... Args>
W* placeAt(QWidget* parent, const char* name, int x, int y, Args&&... args)
{
    auto* w = new W(std::forward<Args>(args)..., parent);
    w->setObjectName(QString::fromUtf8(name));
    w->move(tw(x), tw(y));
    w->adjustSize();
    return w;
}
// The record screens' window and frame background, &H00C0FFFF&.
void setScreenBackground(QWidget* w);

}  // namespace qv
