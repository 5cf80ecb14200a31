#pragma once
// The receipt panel of the fee and sales receipt screens: a printed receipt form as its
// background picture, with the entry boxes and labels lying over its blanks. Printing captures
// the panel as shown and prints that image at the top-left corner of the page.
#include <QFrame>
#include <QImage>
#include <QString>

class QLabel;
class QPainter;

namespace qv {

class ReceiptPanel : public QFrame {
    Q_OBJECT
public:
    // withBorder: a sunken frame around the picture; overlays are placed inside it.
    explicit ReceiptPanel(QWidget* parent, bool withBorder);

    void setPicture(const QImage& picture);
    const QImage& picture() const { return picture_; }
    // Places an overlay given in twips relative to the panel's inner area.
    void place(QWidget* overlay, int left, int top, int width, int height);
    // The panel's inner area as shown now: the picture with the present contents of its overlays.
    QImage capture();

protected:
    void paintEvent(QPaintEvent* e) override;

private:
    QImage picture_;
};

// An opaque white label lying over a blank of the receipt.
QLabel* receiptLabel(QWidget* parent, const QString& name);

// Shows the text in the label, in a smaller font when it would not fit the label's blank.
void setFittingText(QLabel* label, const QString& text);

// Prints the receipt as it is shown now: captures the panel, keeps the capture as its picture
// and prints it at page position (0, 0). Returns false when nothing was printed.
bool printReceipt(ReceiptPanel* panel, const QString& jobName);

// Drawing helpers for the receipt backgrounds (dark red lines and text on white).
class ReceiptDrawing {
public:
    explicit ReceiptDrawing(QImage& image);
    ~ReceiptDrawing();
    void text(int x, int y, const QString& s, int pixelSize = 12, bool bold = false);
    void textRight(int right, int y, const QString& s, int pixelSize = 12, bool bold = false);
    void textCentered(int left, int right, int y, const QString& s, int pixelSize = 12, bool bold = false);
    void hline(int x1, int x2, int y, int width = 1);
    void vline(int x, int y1, int y2, int width = 1);
    void rect(int x1, int y1, int x2, int y2, int width = 1);
    // y is the top of the text; the text sits in a line box of pixelSize + 4 pixels.
private:
    QRect lineBox(int left, int right, int y, int pixelSize) const;
    void setFont(int pixelSize, bool bold);
    QPainter* p_;
};

}  // namespace qv
