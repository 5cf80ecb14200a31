/*
 * Shows a receipt form as a white framed picture with child widgets laid over its blanks, and
 * draws the pictures such forms use. ReceiptPanel paints its stored picture at the top-left of its
 * inner area and puts each overlay in place relative to that same corner. printReceipt grabs the
 * inner area, overlays included, makes the grab the panel's new picture and sends it to prompt()
 * for printing. ReceiptDrawing keeps a QPainter open on a caller's QImage for as long as it lives,
 * so the image holds all of the drawing only once the ReceiptDrawing has been destroyed.
 */
#include "screens/payment/receiptpanel.h"
#include "core/appservices.h"
#include "core/prompt.h"
#include <QLabel>
#include <QPainter>
#include <QPixmap>

namespace qv {

namespace {
// The one colour used for the pen, the text and the filled lines of every receipt drawing.
const QColor receiptRed(150, 20, 20);
}

// A border makes contentsRect smaller than the widget, which moves both the picture and the
// overlays inward by the frame width.
ReceiptPanel::ReceiptPanel(QWidget* parent, bool withBorder) : QFrame(parent)
{
    if (withBorder) {
        setFrameStyle(QFrame::Panel | QFrame::Sunken);
        setLineWidth(2);
    } else {
        setFrameStyle(QFrame::NoFrame);
    }
    // Filling the background with white makes any part of the inner area that the picture does not
    // cover show white.
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    setPalette(pal);
}

void ReceiptPanel::setPicture(const QImage& picture)
{
    picture_ = picture;
    // Only schedules a repaint; paintEvent draws the new picture.
    update();
}

void ReceiptPanel::place(QWidget* overlay, int left, int top, int width, int height)
{
    // The origin comes from contentsRect so that the frame width is added to every overlay; each
    // of the four values passes through tw before use.
    const QPoint origin = contentsRect().topLeft();
    overlay->setGeometry(origin.x() + tw(left), origin.y() + tw(top), tw(width), tw(height));
}

QImage ReceiptPanel::capture()
{
    // grab renders the child widgets as well, so the image holds the text the overlays show at
    // this moment.
    QImage image = grab(contentsRect()).toImage();
    // The capture is shown at the screen's resolution; printing scales from it.
    return image;
}

void ReceiptPanel::paintEvent(QPaintEvent* e)
{
    // The frame is painted first, and the clip keeps a picture larger than the inner area from
    // covering it.
    QFrame::paintEvent(e);
    QPainter p(this);
    const QRect inner = contentsRect();
    p.setClipRect(inner);
    p.drawImage(inner.topLeft(), picture_);
}

QLabel* receiptLabel(QWidget* parent, const QString& name)
{
    // The parent owns the new label.
    auto* label = new QLabel(parent);
    label->setObjectName(name);
    label->setAutoFillBackground(true);
    QPalette pal = label->palette();
    pal.setColor(QPalette::Window, Qt::white);
    pal.setColor(QPalette::WindowText, Qt::black);
    label->setPalette(pal);
    label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    return label;
}

void setFittingText(QLabel* label, const QString& text)
{
    // Fitting starts from the parent's font and not the label's own, so a size shrunk by an
    // earlier call does not carry over to the next text.
    QFont f = label->parentWidget() ? label->parentWidget()->font() : label->font();
    // Two pixels are kept free inside the label's width.
    const int available = label->width() - 2;
    while (QFontMetrics(f).horizontalAdvance(text) > available) {
        // pixelSize() is -1 for a font set in points, so the real pixel size comes from QFontInfo.
        // The loop takes off one pixel per pass and stops at 8 pixels even when the text is still
        // too wide. For example, a 14 pixel text that needs 120 pixels in a 100 pixel label steps
        // down to 13, then 12, and so on.
        const int size = f.pixelSize() > 0 ? f.pixelSize() : QFontInfo(f).pixelSize();
        if (size <= 8) break;
        f.setPixelSize(size - 1);
    }
    label->setFont(f);
    label->setText(text);
}

bool printReceipt(ReceiptPanel* panel, const QString& jobName)
{
    // The capture is taken before the picture is replaced, so the panel goes on showing the
    // printed image with its overlays still lying over it.
    const QImage image = panel->capture();
    panel->setPicture(image);
    return prompt().printImage(image, jobName);
}

// The image must outlive this object; drawing ends only in the destructor.
ReceiptDrawing::ReceiptDrawing(QImage& image) : p_(new QPainter(&image))
{
    p_->setRenderHint(QPainter::TextAntialiasing);
    p_->setPen(QPen(receiptRed, 1));
}

ReceiptDrawing::~ReceiptDrawing()
{
    // Ending the painter before deleting it completes the drawing on the image.
    p_->end();
    delete p_;
}

void ReceiptDrawing::setFont(int pixelSize, bool bold)
{
    // Every text call builds its font again and sets the pen again, so no font or pen carries over
    // from one call to the next.
    QFont f(QStringLiteral("WenQuanYi Micro Hei"));
    f.setPixelSize(pixelSize);
    f.setBold(bold);
    p_->setFont(f);
    p_->setPen(QPen(receiptRed, 1));
}

QRect ReceiptDrawing::lineBox(int left, int right, int y, int pixelSize) const
{
    // For pixelSize 12 and y 100, the box covers rows 100 to 115 (16 pixels), and the text is
    // centred vertically in it.
    return QRect(left, y, right - left, pixelSize + 4);
}

void ReceiptDrawing::text(int x, int y, const QString& s, int pixelSize, bool bold)
{
    setFont(pixelSize, bold);
    // The box reaches 1000 pixels to the right of x, which leaves room for any text left-aligned
    // at x.
    p_->drawText(lineBox(x, x + 1000, y, pixelSize), Qt::AlignLeft | Qt::AlignVCenter, s);
}

void ReceiptDrawing::textRight(int right, int y, const QString& s, int pixelSize, bool bold)
{
    setFont(pixelSize, bold);
    // The same 1000-pixel box, placed so that it ends at right.
    p_->drawText(lineBox(right - 1000, right, y, pixelSize), Qt::AlignRight | Qt::AlignVCenter, s);
}

void ReceiptDrawing::textCentered(int left, int right, int y, const QString& s, int pixelSize, bool bold)
{
    setFont(pixelSize, bold);
    p_->drawText(lineBox(left, right, y, pixelSize), Qt::AlignHCenter | Qt::AlignVCenter, s);
}

void ReceiptDrawing::hline(int x1, int x2, int y, int width)
{
    // Both ends are included: x1 10 and x2 20 give a bar 11 pixels long, which grows downward by
    // width rows starting at y.
    p_->fillRect(QRect(x1, y, x2 - x1 + 1, width), receiptRed);
}

void ReceiptDrawing::vline(int x, int y1, int y2, int width)
{
    p_->fillRect(QRect(x, y1, width, y2 - y1 + 1), receiptRed);
}

void ReceiptDrawing::rect(int x1, int y1, int x2, int y2, int width)
{
    // The bottom and right edges are moved inward by width - 1, so the outline stays inside x1..x2
    // and y1..y2. For example, width 2 with y2 50 fills rows 49 and 50.
    hline(x1, x2, y1, width);
    hline(x1, x2, y2 - width + 1, width);
    vline(x1, y1, y2, width);
    vline(x2 - width + 1, y1, y2, width);
}

}  // namespace qv
