/*
 * Builds the collection lookup dialog. A QueryScreen fills the upper grid, either with all
 * collections or with one of four parameterised searches chosen by radio button. Clicking a row in
 * the upper grid takes that row's contract number and loads the matching payment-plan rows into
 * the lower three-column grid. The print button renders the upper grid into page images with
 * listPages and sends each page to the prompt printer. SelectedRow and SelectedContract carry the
 * click's result into displaymingxi.
 */
#include "screens/payment/collectionquery.h"
#include "controls/datebox.h"
#include "core/appservices.h"
#include "core/db/currentdb.h"
#include "core/db/dberror.h"
#include "core/flexgrid.h"
#include "core/gridheaders.h"
#include "core/prompt.h"
#include "core/queryscreen.h"
#include "model/values.h"
#include <QDateEdit>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <cmath>

namespace qv {

namespace {

// The contract number of a listed collection, read as its leading number (no number gives 0).
QVariant contractParam(const QString& text)
{
    // The value is bound as an integer when it is whole and below 9.0e15, which is under 2^53, so
    // the double holds it exactly. For example "1234" binds as qlonglong 1234, while "12.5" stays
    // a double.
    const double v = leadingNumber(text);
    if (std::isfinite(v) && v == std::floor(v) && std::fabs(v) < 9.0e15) return QVariant(qlonglong(v));
    return QVariant(v);
}

}  // namespace

CollectionQuery::CollectionQuery(QWidget* parent) : QDialog(parent)
{
    setupQueryWindow(this, QStringLiteral("收款情况查询"), 8445, 7905);
    // The lower grid reaches down to 7815 twips: the stated height is the inside of the window here,
    // or the grid would be cut off.
    setFixedSize(tw(8445), tw(7905));
    // Centres the window on the primary screen's available area when a primary screen exists.
    if (QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - QPoint(width() / 2, height() / 2 + 15));

    Frame1 = place<QGroupBox>(this, "Frame1", 240, 0, 7935, 1935, QStringLiteral("查询条件"));
    Option1 = place<QRadioButton>(Frame1, "Option1", 240, 360, 1095, 375, QStringLiteral("收款单号"));
    txtnum = place<QLineEdit>(Frame1, "txtnum", 1320, 480, 1095, 270);
    Option2 = place<QRadioButton>(Frame1, "Option2", 2640, 360, 1095, 375, QStringLiteral("楼盘编号"));
    txtloupannum = place<QLineEdit>(Frame1, "txtloupannum", 3600, 480, 1215, 270);
    Option3 = place<QRadioButton>(Frame1, "Option3", 5040, 480, 975, 255, QStringLiteral("交款人"));
    txtjkr = place<QLineEdit>(Frame1, "txtjkr", 5880, 480, 1335, 270);
    Option4 = place<QRadioButton>(Frame1, "Option4", 240, 840, 1095, 495, QStringLiteral("收款时间"));
    DTPicker1 = placeDateBox(Frame1, "DTPicker1", 1320, 960, 1455, 300);
    Label1 = place<QLabel>(Frame1, "Label1", 2880, 960, 375, 300, QStringLiteral("-----"));
    DTPicker2 = placeDateBox(Frame1, "DTPicker2", 3360, 960, 1455, 300);
    cmdfind = place<QPushButton>(Frame1, "cmdfind", 4440, 1320, 975, 375, QStringLiteral("查询"));
    cmdprint = place<QPushButton>(Frame1, "cmdprint", 5640, 1320, 975, 375, QStringLiteral("打印"));
    cmdexit = place<QPushButton>(Frame1, "cmdexit", 6720, 1320, 975, 375, QStringLiteral("退出"));
    MSHFlexGrid1 = place<FlexGrid>(this, "MSHFlexGrid1", 240, 2040, 7935, 3495);
    Label2 = placeAt<QLabel>(this, "Label2", 240, 5640, QStringLiteral("预定付款情况"));
    MSHFlexGrid2 = place<FlexGrid>(this, "MSHFlexGrid2", 240, 5880, 7935, 1935);
    cmdfind->setDefault(true);
    // Neither of these takes Enter, so Enter in a criterion box still runs the find.
    for (QPushButton* b : {cmdprint, cmdexit}) b->setAutoDefault(false);

    // Before the first click the lower grid shows nothing.
    MSHFlexGrid2->setCols(3);
    MSHFlexGrid2->setRows(1);

    QuerySetup s;
    s.grid = MSHFlexGrid1;
    s.colWidthTwips = 1300;
    s.allSql = QStringLiteral("select * from 收款登记");
    s.columns = QueryColumn::fields({"收款单号", "合同号", "楼盘编号", "收款日期", "收款金额", "付款方式", "收款人", "交款人"});
    // Texts are matched as typed, as on the other query screens.
    s.criteria = {
        {.option = Option1, .sql = "select * from 收款登记 where icm_ID = ?",
         .params = [this] { return QVariantList{typedText(txtnum)}; }},
        {.option = Option2, .sql = "select * from 收款登记 where icm_houseID = ?",
         .params = [this] { return QVariantList{typedText(txtloupannum)}; }},
        {.option = Option3, .sql = "select * from 收款登记 where icm_jkr = ?",
         .params = [this] { return QVariantList{typedText(txtjkr)}; }},
        {.option = Option4, .sql = "select * from 收款登记 where icm_date between ? and ?",
         .params = [this] { return QVariantList{DTPicker1->date(), DTPicker2->date()}; }},
    };
    query_ = std::make_unique<QueryScreen>(std::move(s));

    connect(cmdfind, &QPushButton::clicked, this, [this] { query_->find(); });
    connect(cmdprint, &QPushButton::clicked, this, &CollectionQuery::cmdprint_Click);
    connect(cmdexit, &QPushButton::clicked, this, &QWidget::close);
    // A row click loads that row's payment plan into the lower grid.
    connect(MSHFlexGrid1, &FlexGrid::Click, this, &CollectionQuery::MSHFlexGrid1_Click);
    query_->open();
}

CollectionQuery::~CollectionQuery() = default;

void CollectionQuery::setgrid2(int rows)
{
    FlexGrid& g = *MSHFlexGrid2;
    // One header row plus the data rows, three columns. Row 0 is then made current so the header
    // texts go into it.
    layoutGrid(g, rows, 3);
    g.setRow(0);
    setHeaderRow(g, planGridHeaders());
}

void CollectionQuery::displaymingxi()
{
    RecordsetPtr rs =
        CurrentDb().OpenRecordset("select * from 预计付款 where 预计付款.Add_pactid = ?", contractParam(SelectedContract));
    // One row per record plus the header, for example 4 plan records give 5 grid rows.
    setgrid2(rs->RecordCount() + 1);
    {
        // Batch wraps all the cell writes, and the closing brace ends it before the recordset is
        // closed.
        FlexGrid::Batch batch(*MSHFlexGrid2);
        int k = 0;
        // k is incremented before the first write, so data starts at row 1 and row 0 keeps the
        // header.
        for (rs->MoveFirst(); !rs->Eof(); rs->MoveNext()) {
            ++k;
            // Recordset fields 1 to 3 fill grid columns 0 to 2, and field 0 is not shown.
            for (int c = 0; c < 3; ++c) MSHFlexGrid2->setTextMatrix(k, c, rs->text(c + 1));
        }
    }
    rs->Close();
}

void CollectionQuery::MSHFlexGrid1_Click()
{
    try {
        // The row is recorded before the checks, so a header click still updates SelectedRow.
        SelectedRow = MSHFlexGrid1->Row();
        // A grid with only its header row has no results, so the message is shown.
        if (MSHFlexGrid1->Rows() == 1) {
            msgBox(QStringLiteral("无相关纪录"), vbExclamation, QString(""));
            return;
        }
        // A click on the header row (row 0) does nothing.
        if (SelectedRow < 1) return;
        // Column 1 is 合同号 in the upper grid's column list.
        SelectedContract = MSHFlexGrid1->TextMatrix(SelectedRow, 1);
        displaymingxi();
    } catch (const std::exception& e) {
        msgBoxDefaultTitle(describe(e));
    }
}

QVector<QImage> CollectionQuery::listPages(const FlexGrid& grid, const QString& title, int rowsPerPage)
{
    const int rowHeight = tw(315), margin = 24, titleHeight = 40;
    QVector<int> widths;
    int tableWidth = 0;
    for (int c = 0; c < grid.Cols(); ++c) {
        widths << tw(grid.colWidthTwips(c));
        tableWidth += widths.last();
    }
    const int dataRows = grid.Rows() - 1;
    // This is a ceiling division with a minimum of one page. For example, 100 data rows at 45 per
    // page give (100+44)/45 = 3 pages, the last holding 10. With no data rows there is still one
    // page showing only the header.
    const int pages = std::max(1, (dataRows + rowsPerPage - 1) / rowsPerPage);
    QVector<QImage> out;
    QFont font(QStringLiteral("WenQuanYi Micro Hei"));
    font.setPixelSize(12);
    QFont titleFont = font;
    titleFont.setPixelSize(18);
    titleFont.setBold(true);
    for (int page = 0; page < pages; ++page) {
        const int first = 1 + page * rowsPerPage;
        // The rows left after earlier pages, capped at rowsPerPage. In the example above, page 2
        // gets min(45, 100-90) = 10.
        const int count = std::min(rowsPerPage, std::max(0, dataRows - page * rowsPerPage));
        // The image is wide enough for every column plus the side margins, and tall enough for the
        // title, the header, count rows and the margins.
        QImage image(tableWidth + 2 * margin, margin + titleHeight + (count + 1) * rowHeight + margin,
                     QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter p(&image);
        p.setPen(Qt::black);
        p.setFont(titleFont);
        p.drawText(QRect(margin, margin, tableWidth, titleHeight - 10), Qt::AlignCenter, title);
        p.setFont(font);
        // A page marker is drawn only when there is more than one page, right-aligned under the
        // title.
        if (pages > 1)
            p.drawText(QRect(margin, margin, tableWidth, titleHeight - 10), Qt::AlignRight | Qt::AlignBottom,
                       QString("第 %1/%2 页").arg(page + 1).arg(pages));
        auto drawRow = [&](int gridRow, int y, bool header) {
            int x = margin;
            QFont f = font;
            f.setBold(header);
            p.setFont(f);
            for (int c = 0; c < widths.size(); ++c) {
                const QRect cell(x, y, widths[c], rowHeight);
                p.drawRect(cell);
                // Text is inset 3 pixels on each side and cut with an ellipsis, so a long value
                // never spills into the next cell.
                p.drawText(cell.adjusted(3, 0, -3, 0), Qt::AlignLeft | Qt::AlignVCenter,
                           p.fontMetrics().elidedText(grid.TextMatrix(gridRow, c), Qt::ElideRight, cell.width() - 6));
                x += widths[c];
            }
        };
        int y = margin + titleHeight;
        drawRow(0, y, true);
        // Data rows start one rowHeight below the header.
        for (int i = 0; i < count; ++i) drawRow(first + i, y + (i + 1) * rowHeight, false);
        p.end();
        out << image;
    }
    return out;
}

void CollectionQuery::cmdprint_Click()
{
    try {
        // A grid holding only its header row has nothing to print.
        if (MSHFlexGrid1->Rows() <= 1) {
            msgBox(QStringLiteral("无相关纪录"), vbExclamation, QString(""));
            return;
        }
        const QVector<QImage> pages = listPages(*MSHFlexGrid1, windowTitle());
        // Printing stops at the first page printImage reports as not printed, and the remaining
        // pages are skipped.
        for (const QImage& page : pages)
            if (!prompt().printImage(page, windowTitle())) break;
    } catch (const std::exception& e) {
        msgBoxDefaultTitle(describe(e));
    }
}

}  // namespace qv
