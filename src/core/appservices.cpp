/*
 * Small program-wide helpers: the edition and title texts, the message box shown through prompt()
 * with the edition in its title, a check of required line edits, topmost switching, caption
 * decoration, twips placement, the record screens' background, and printing images scaled to the
 * printer's resolution. The helpers share no state; each works only on the widgets or printer
 * passed to it.
 */
#include "core/appservices.h"
#include "core/db/dberror.h"
#include "core/db/inifile.h"
#include "core/prompt.h"
#include "core/db/session.h"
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

QString EditionLabel() { return QStringLiteral("2026标准版"); }
QString AppTitle() { return QStringLiteral("Quvela售楼管理系统"); }
QString AppVersion() { return QStringLiteral("1.0.0"); }

int ShowMessage(const QString& text, int flags)
{
    return prompt().message(text, flags, "Tavrin-" + EditionLabel());
}

bool CheckRequired(QWidget* form)
{
    // findChildren walks each parent's children in creation order: the form's control order.
    for (QLineEdit* edit : form->findChildren<QLineEdit*>()) {
        // Only edits whose dynamic property Tag is the text "1" are required; the first empty one
        // gets the message and the focus, and the check stops there.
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
    // Mode -1 turns staying on top on and -2 turns it off; any other mode, or a null window, does
    // nothing.
    if (!window || (mode != -1 && mode != -2)) return;
    const bool on = mode == -1;
    if (window->windowFlags().testFlag(Qt::WindowStaysOnTopHint) == on) return;
    // Changing a window flag can hide and move the window, so its geometry and visibility are
    // saved here and restored afterwards.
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
        // The contains check keeps a second call from appending the label again.
        if (!w->windowTitle().contains(label)) w->setWindowTitle(w->windowTitle() + "-" + label);
    }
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
    // Dots per metre times 0.0254 gives dots per inch, and an image without a resolution counts as
    // 96 dpi; e.g. a 96 dpi image on a 600 dpi printer is drawn at scale 6.25.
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
        // Every page after the first starts a new printer page; if that fails the painter is ended
        // and false returned.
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
