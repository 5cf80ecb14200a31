/*
 * Turns an OverdueLetter into its text lines and into a rendered A4 page image. Shared helpers
 * build the greeting, the body sentence, amounts in figures and the total in capital words.
 * letterTexts returns the content as strings, and renderLetter paints the same content in the same
 * order onto an image at kLetterDpi. Both compute the total through OverdueLetter::total, which
 * throws DbError if the sum overflows, so such a letter produces neither text nor page. officeName
 * supplies the sender, read from the ini file with a fallback.
 */
#include "screens/sales/overdueletter.h"
#include "core/appservices.h"
#include "core/db/dberror.h"
#include "model/capitalamount.h"

#include <QFont>
#include <QPainter>

namespace qv {

namespace {

// Month and day are written without leading zeros.
QString longDate(const QDate& d) { return QString("%1年%2月%3日").arg(d.year()).arg(d.month()).arg(d.day()); }

QString greeting(const OverdueLetter& l)
{
    // A buyer with no name is addressed with the generic 购房客户.
    return (l.buyerName.isEmpty() ? QStringLiteral("购房客户") : l.buyerName) + QStringLiteral("：");
}

QString body(const OverdueLetter& l)
{
    return QString("您购买的房屋（楼盘编号 %1，合同编号 %2）按合同约定应付的下列款项，截至%3仍未付清，"
                   "共 %4 期：")
        .arg(l.unit)
        .arg(l.contractId)
        .arg(longDate(l.asOf))
        .arg(l.lines.size());
}

// Money in figures as letters write it, to the fen ("1000.10"); finer amounts keep their decimals.
QString figures(const Currency& c)
{
    // One fen is 100 units, so an amount with leftover units falls back to Currency's own text.
    // For example, 10001000 units gives fen 100010 and prints as "1000.10". A negative fen of -250
    // prints as "-2.50"; the magnitude is taken in unsigned arithmetic, so negating it cannot
    // overflow.
    if (c.units % 100 != 0) return c.toString();
    const qint64 fen = c.units / 100;
    const quint64 m = fen < 0 ? quint64(0) - quint64(fen) : quint64(fen);
    return QString("%1%2.%3").arg(fen < 0 ? "-" : "").arg(m / 100).arg(m % 100, 2, 10, QChar('0'));
}

QString totalFigures(const Currency& t) { return QString("合计：%1 元").arg(figures(t)); }
QString totalWords(const Currency& t) { return QString("人民币（大写）：%1").arg(capitalAmount(t)); }
const QString kClosing = QStringLiteral("请您在接到本通知后尽快到售楼处办理付款手续。如您已经付款，请携带收款凭证与我们核对，并请谅解本通知。");

QFont letterFont(int pixelSize, bool bold = false)
{
    QFont f(QStringLiteral("WenQuanYi Micro Hei"));
    f.setPixelSize(pixelSize);
    f.setBold(bold);
    return f;
}

}  // namespace

// Each line is added with checkedAdd, and the first overflow throws. A letter with no lines
// returns a default-constructed Currency.
Currency OverdueLetter::total() const
{
    Currency t;
    for (const Line& line : lines) {
        const auto s = Currency::checkedAdd(t, line.amount);
        if (!s) throw DbError("逾期金额合计超出金额范围。");
        t = *s;
    }
    return t;
}

QString officeName()
{
    // A blank or whitespace-only setting falls back to 售楼处.
    const QString name = ReadIni("OfficeName").trimmed();
    return name.isEmpty() ? QStringLiteral("售楼处") : name;
}

QStringList letterTexts(const OverdueLetter& l)
{
    const Currency t = l.total();
    // Follows the same order as renderLetter. The table rows are tab-separated and numbered from
    // 1.
    QStringList out{l.office, QStringLiteral("催款通知书"), greeting(l), QStringLiteral("地址：") + l.buyerAddress,
                    body(l), QStringLiteral("期次\t应付日期\t应付金额（元）")};
    for (int i = 0; i < l.lines.size(); ++i)
        out << QString("%1\t%2\t%3").arg(i + 1).arg(longDate(l.lines[i].due), figures(l.lines[i].amount));
    out << totalFigures(t) << totalWords(t) << kClosing << l.office + QStringLiteral("（签章）：") << longDate(l.asOf);
    return out;
}

QImage renderLetter(const OverdueLetter& l)
{
    // A4: 210 x 297 mm.
    const int width = qRound(210.0 / 25.4 * kLetterDpi), height = qRound(297.0 / 25.4 * kLetterDpi);
    QImage page(width, height, QImage::Format_RGB32);
    // Converts dots per inch to dots per metre, since an inch is 0.0254 m.
    const int dpm = qRound(kLetterDpi / 0.0254);
    page.setDotsPerMeterX(dpm);
    page.setDotsPerMeterY(dpm);
    page.fill(Qt::white);
    const Currency t = l.total();

    QPainter p(&page);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.setPen(Qt::black);
    // Margins and text positions are fixed pixel counts, not lengths derived from kLetterDpi.
    const int margin = 150, right = width - margin, textWidth = right - margin;
    int y = 140;

    p.setFont(letterFont(40, true));
    p.drawText(QRect(margin, y, textWidth, 60), Qt::AlignHCenter | Qt::AlignVCenter, l.office);
    y += 70;
    p.drawLine(margin, y, right, y);
    y += 30;
    p.setFont(letterFont(52, true));
    p.drawText(QRect(margin, y, textWidth, 80), Qt::AlignHCenter | Qt::AlignVCenter, QStringLiteral("催款通知书"));
    y += 120;

    p.setFont(letterFont(30));
    const auto paragraph = [&](const QString& text, int indent = 0) {
        const QRect box(margin + indent, y, textWidth - indent, 400);
        // The wrapped height of the text moves y down, plus an 18-pixel gap. The 400-pixel box
        // only bounds the measurement.
        const QRect used = p.boundingRect(box, Qt::TextWordWrap, text);
        p.drawText(box, Qt::TextWordWrap, text);
        y += used.height() + 18;
    };
    paragraph(greeting(l));
    paragraph(QStringLiteral("地址：") + l.buyerAddress, 60);
    paragraph(body(l), 60);

    // The table of overdue rows; the rows shrink when there are many, so that the letter stays one page.
    const int tableBottomLimit = height - 620;
    const int n = int(l.lines.size());
    // Space left under the 48-pixel header, divided among the lines and clamped to 22–46 pixels.
    // qMax avoids dividing by zero when there are no lines. For example, 480 pixels for 20 lines
    // gives 24 per row, while 5 lines would give 96, which is cut to 46. Below the 22 clamp, the
    // table can run past the limit.
    const int rowH = qBound(22, (tableBottomLimit - y - 48) / qMax(1, n), 46);
    const int col1 = margin + 160, col2 = margin + 560;
    const auto row = [&](int h, const QString& a, const QString& b, const QString& c) {
        p.drawRect(margin, y, textWidth, h);
        p.drawLine(col1, y, col1, y + h);
        p.drawLine(col2, y, col2, y + h);
        p.drawText(QRect(margin, y, col1 - margin, h), Qt::AlignCenter, a);
        p.drawText(QRect(col1, y, col2 - col1, h), Qt::AlignCenter, b);
        p.drawText(QRect(col2, y, right - col2 - 20, h), Qt::AlignRight | Qt::AlignVCenter, c);
        y += h;
    };
    p.setFont(letterFont(28, true));
    row(48, QStringLiteral("期次"), QStringLiteral("应付日期"), QStringLiteral("应付金额（元）"));
    // The font follows the row height: a 24-pixel row gets a 16-pixel font, and the size never
    // exceeds 28.
    p.setFont(letterFont(qMin(28, rowH * 2 / 3)));
    for (int i = 0; i < n; ++i) row(rowH, QString::number(i + 1), longDate(l.lines[i].due), figures(l.lines[i].amount));
    y += 30;

    p.setFont(letterFont(30, true));
    paragraph(totalFigures(t));
    paragraph(totalWords(t));
    p.setFont(letterFont(30));
    y += 10;
    paragraph(kClosing, 60);

    // The office signs and seals at the bottom right.
    y = qMax(y + 40, height - 360);
    // The signature sits 360 pixels from the bottom, or 40 pixels below the text if the content
    // already reaches further down.
    p.drawText(QRect(margin, y, textWidth - 40, 50), Qt::AlignRight | Qt::AlignVCenter,
               l.office + QStringLiteral("（签章）：________________"));
    y += 70;
    p.drawText(QRect(margin, y, textWidth - 40, 50), Qt::AlignRight | Qt::AlignVCenter, longDate(l.asOf));
    p.end();
    return page;
}

}  // namespace qv
