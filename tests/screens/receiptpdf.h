#pragma once
// Prints a receipt image into a PDF file the way the program prints it (page position (0,0), scaled
// from the image's resolution to the printer's) and renders the page back at the image's resolution,
// so a test can compare what stands on the page with what the screen showed.
#include "core/appservices.h"
#include <QDir>
#include <QImage>
#include <QPrinter>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <cmath>

namespace qv::test {

struct RenderedPage {
    QImage page;        // the whole page, one pixel per image pixel
    QString problem;    // why nothing could be rendered
};

inline RenderedPage printAndRender(const QImage& image)
{
    RenderedPage r;
    const QString pdftoppm = QStandardPaths::findExecutable("pdftoppm");
    if (pdftoppm.isEmpty()) {
        r.problem = "pdftoppm is not installed (scripts/setup.sh installs poppler-utils)";
        return r;
    }
    QTemporaryDir dir;
    const QString pdf = dir.filePath("receipt.pdf");
    {
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdf);
        printer.setFullPage(true);
        if (!paintImageOnPrinter(printer, image)) {
            r.problem = "painting on the PDF printer failed";
            return r;
        }
    }
    const double dpi = image.dotsPerMeterX() > 0 ? image.dotsPerMeterX() * 0.0254 : 96.0;
    QProcess p;
    p.start(pdftoppm, {"-r", QString::number(dpi, 'f', 3), "-png", "-singlefile", pdf, dir.filePath("page")});
    if (!p.waitForFinished(60000) || p.exitCode() != 0) {
        r.problem = "pdftoppm failed: " + QString::fromLocal8Bit(p.readAllStandardError());
        return r;
    }
    r.page = QImage(dir.filePath("page.png")).convertToFormat(QImage::Format_RGB32);
    if (r.page.isNull()) r.problem = "no page rendered";
    return r;
}

inline bool isInk(QRgb c) { return qGray(c) < 200; }

// Share of the image's pixels that the page shows alike at the same place (grey levels within 48).
inline double shareAlike(const QImage& page, const QImage& image)
{
    const QImage img = image.convertToFormat(QImage::Format_RGB32);
    qint64 alike = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if (x < page.width() && y < page.height() &&
                std::abs(qGray(page.pixel(x, y)) - qGray(img.pixel(x, y))) <= 48)
                ++alike;
    return double(alike) / double(img.width() * img.height());
}

inline int inkIn(const QImage& page, const QRect& area)
{
    int n = 0;
    const QRect a = area.intersected(page.rect());
    for (int y = a.top(); y <= a.bottom(); ++y)
        for (int x = a.left(); x <= a.right(); ++x)
            if (isInk(page.pixel(x, y))) ++n;
    return n;
}

// The printed page holds the receipt at its top-left corner, at its own size, and nothing else.
inline void verifyPrintedPage(const QImage& image)
{
    const RenderedPage r = printAndRender(image);
    if (!r.problem.isEmpty()) QFAIL(qPrintable(r.problem));
    const QImage& page = r.page;
    // An A4 page at the image's resolution is far larger than the receipt.
    QVERIFY2(page.width() > image.width() + 100 && page.height() > image.height() + 100,
             qPrintable(QString("page %1 x %2").arg(page.width()).arg(page.height())));
    const int receiptInk = inkIn(page, QRect(QPoint(0, 0), image.size()));
    QVERIFY2(receiptInk > image.width() * image.height() / 50, qPrintable(QString("ink %1").arg(receiptInk)));
    const double alike = shareAlike(page, image);
    QVERIFY2(alike > 0.97, qPrintable(QString("only %1 of the receipt's pixels stand on the page").arg(alike)));
    // Nothing to the right of or below the receipt.
    QCOMPARE(inkIn(page, QRect(image.width() + 2, 0, page.width(), page.height())), 0);
    QCOMPARE(inkIn(page, QRect(0, image.height() + 2, page.width(), page.height())), 0);
}

}  // namespace qv::test
