#pragma once
// Program-wide services: program folder, configuration file, the program's message box,
// required-field check, topmost switch, caption decoration (the folders and the configuration file:
// core/db/configuration.h).
#include "core/db/configuration.h"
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

int ShowMessage(const QString& prompt, int flags);
bool CheckRequired(QWidget* form);
void SetTopMost(QWidget* window, short mode);
void DecorateCaptions();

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
