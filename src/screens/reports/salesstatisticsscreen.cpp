/*
 * Builds the 销售统计 screen: date-range and building criteria, a headline label, and four tabbed
 * pages that each stack a chart over a table of the same figures. runStatistics reads the criteria
 * and asks computeStatistics for a SalesStatistics. It keeps the result in figures_, then redraws
 * the headline and every page through the four show functions, each of which replaces its page's
 * chart with a new one. chartImage and reportImage render the current charts off screen for saving
 * and printing; printing first computes figures if none are held. The helpers in the anonymous
 * namespace style bars, attach tooltips and axes, swap charts and fill tables.
 */
#include "screens/reports/salesstatisticsscreen.h"
#include "core/appservices.h"
#include "core/db/currentdb.h"
#include "core/db/dberror.h"
#include "core/flexgrid.h"
#include "core/prompt.h"
#include <QApplication>
#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QComboBox>
#include <QCursor>
#include <QDateEdit>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QHorizontalBarSeries>
#include <QLabel>
#include <QLineSeries>
#include <QPainter>
#include <QPushButton>
#include <QStackedBarSeries>
#include <QStackedWidget>
#include <QTabWidget>
#include <QToolTip>
#include <QValueAxis>
#include <QVBoxLayout>

namespace qv {

namespace {
const QString kTitle = QStringLiteral("销售统计");
const QString kAll = QStringLiteral("全部");

// Bars are told apart by fill pattern as well as colour, so a black-and-white print stays readable.
void styleSet(QBarSet* set, int n)
{
    // Three styles are reused in turn, so set index 3 looks the same as set index 0.
    static const QColor colours[] = {QColor(70, 90, 170), QColor(220, 140, 40), QColor(90, 160, 90)};
    static const Qt::BrushStyle patterns[] = {Qt::SolidPattern, Qt::BDiagPattern, Qt::Dense4Pattern};
    set->setBrush(QBrush(colours[n % 3], patterns[n % 3]));
    set->setPen(QPen(Qt::black, 1));
}

// The exact figure of a bar under the mouse.
void tooltips(QBarSet* set, const QStringList& texts)
{
    // The texts are copied into the lambda and indexed by bar position, so they must be built in
    // the same order as the values were appended. An index outside the list hides the tooltip.
    QObject::connect(set, &QBarSet::hovered, set, [texts](bool on, int i) {
        if (on && i >= 0 && i < texts.size()) QToolTip::showText(QCursor::pos(), texts[i]);
        else QToolTip::hideText();
    });
}

// A category axis and a value axis from 0 to a little above the top value, attached to every series of
// the chart (horizontal bars put the categories on the left).
void addAxes(QChart* chart, const QStringList& categories, double top, const char* format, bool horizontal = false)
{
    auto* categoryAxis = new QBarCategoryAxis;
    categoryAxis->append(categories);
    auto* valueAxis = new QValueAxis;
    // This leaves 10% headroom above the tallest value; with no data or only zeros the range is 0
    // to 1, since a 0-to-0 axis would have no extent.
    valueAxis->setRange(0, top > 0 ? top * 1.1 : 1);
    valueAxis->setLabelFormat(format);
    chart->addAxis(categoryAxis, horizontal ? Qt::AlignLeft : Qt::AlignBottom);
    chart->addAxis(valueAxis, horizontal ? Qt::AlignBottom : Qt::AlignLeft);
    // Only series already in the chart are attached, so this must be called after addSeries for
    // every series.
    for (QAbstractSeries* series : chart->series()) {
        series->attachAxis(categoryAxis);
        series->attachAxis(valueAxis);
    }
}

QChart* freshChart(QChartView* view, const QString& title)
{
    auto* chart = new QChart;
    chart->setTitle(title);
    chart->setAnimationOptions(QChart::NoAnimation);
    chart->legend()->setAlignment(Qt::AlignBottom);
    // The new chart is installed before the old one is deleted, so the view never points at a
    // freed chart. setChart releases ownership of the old chart, and deleting that chart also
    // frees its series and bar sets.
    QChart* old = view->chart();
    view->setChart(chart);
    delete old;
    return chart;
}

void fillTable(FlexGrid* g, const QStringList& header, const QVector<QStringList>& rows)
{
    FlexGrid::Batch batch(*g);
    g->setCols(int(header.size()));
    // One extra row holds the header at row 0; a data row shorter than the header leaves its last
    // cells blank.
    g->setRows(int(rows.size()) + 1);
    for (int c = 0; c < header.size(); ++c) g->setTextMatrix(0, c, header[c]);
    for (int r = 0; r < rows.size(); ++r)
        for (int c = 0; c < rows[r].size(); ++c) g->setTextMatrix(r + 1, c, rows[r][c]);
}

// Currency holds ten-thousandths of a yuan: 13600000000 units is 1360000 yuan.
double yuan(Currency c) { return double(c.units) / 10000.0; }   // chart geometry only, never stored

// A chart shows at most this many salespeople or unit types (the best ones); its table lists them all.
constexpr int kChartCategories = 20;
}  // namespace

QString amountText(Currency c)
{
    // Units are ten-thousandths, so adding or subtracting 50 and then dividing by 100 rounds to
    // cents, half away from zero. For example, 12345 gives 123 cents and -12350 gives -124 cents.
    const qint64 cents = (c.units >= 0 ? c.units + 50 : c.units - 50) / 100;   // half away from zero
    const qint64 whole = cents / 100, frac = qAbs(cents % 100);
    // The sign is added by hand only when whole is 0, because -0 prints as 0. For example, -4000
    // units gives -40 cents, whole 0 and frac 40, hence -0.40; -12350 gets its sign from whole
    // itself, giving -1.24.
    return QString("%1%2.%3").arg(cents < 0 && whole == 0 ? "-" : "").arg(whole).arg(frac, 2, 10, QChar('0'));
}

SalesStatisticsScreen::SalesStatisticsScreen(QWidget* parent) : QWidget(parent)
{
    setObjectName("frmstatistics");
    setWindowTitle(kTitle);
    setScreenBackground(this);
    resize(1000, 720);

    // The default period is the whole calendar year of prompt's today.
    const QDate today = prompt().today();
    DTPicker1 = new QDateEdit(QDate(today.year(), 1, 1), this);
    DTPicker1->setObjectName("DTPicker1");
    DTPicker2 = new QDateEdit(QDate(today.year(), 12, 31), this);
    DTPicker2->setObjectName("DTPicker2");
    for (QDateEdit* d : {DTPicker1, DTPicker2}) {
        d->setDisplayFormat("yyyy/M/d");
        d->setCalendarPopup(true);
    }
    combobuilding = new QComboBox(this);
    combobuilding->setObjectName("combobuilding");
    combobuilding->addItem(kAll);
    // The building list is the distinct first two characters of hos_id in 楼盘. If reading it fails,
    // the message is shown, only 全部 remains, and the screen is still built.
    try {
        const TextColumn b = CurrentDb().ReadTextColumn(
            "select distinct substr(hos_id, 1, 2) as building from 楼盘 order by building");
        for (int i = 0; i < b.size(); ++i) combobuilding->addItem(b.at(i));
    } catch (const std::exception& e) {
        msgBox(describe(e), vbExclamation, kTitle);
    }
    cmdstat = new QPushButton(QStringLiteral("统计"), this);
    cmdstat->setObjectName("cmdstat");
    cmdstat->setDefault(true);
    cmdprint = new QPushButton(QStringLiteral("打印"), this);
    cmdprint->setObjectName("cmdprint");
    cmdexit = new QPushButton(QStringLiteral("退出"), this);
    cmdexit->setObjectName("cmdexit");
    lblheadline = new QLabel(this);
    lblheadline->setObjectName("lblheadline");
    lblheadline->setWordWrap(true);
    tabs = new QTabWidget(this);
    tabs->setObjectName("tabs");

    auto* criteria = new QHBoxLayout;
    auto addCaption = [&](const QString& text, QWidget* buddy) {
        auto* l = new QLabel(text, this);
        l->setBuddy(buddy);
        criteria->addWidget(l);
        criteria->addWidget(buddy);
    };
    addCaption(QStringLiteral("起始日期："), DTPicker1);
    addCaption(QStringLiteral("截止日期："), DTPicker2);
    addCaption(QStringLiteral("楼号："), combobuilding);
    criteria->addStretch(1);
    for (QPushButton* b : {cmdstat, cmdprint, cmdexit}) criteria->addWidget(b);

    auto* all = new QVBoxLayout(this);
    all->addLayout(criteria);
    all->addWidget(lblheadline);
    all->addWidget(tabs, 1);

    monthly = makePage(QStringLiteral("每月签约"), "monthly");
    staff = makePage(QStringLiteral("销售人员"), "staff");
    types = makePage(QStringLiteral("户型销售"), "types");
    collections = makePage(QStringLiteral("收款情况"), "collections");

    connect(cmdstat, &QPushButton::clicked, this, &SalesStatisticsScreen::runStatistics);
    connect(cmdexit, &QPushButton::clicked, this, &QWidget::close);
    // If no figures are held, a run is tried first; nothing is printed when that run fails or is
    // stopped by the date check.
    connect(cmdprint, &QPushButton::clicked, this, [this] {
        if (!figures_) runStatistics();
        if (figures_) prompt().printImage(reportImage(), kTitle);
    });
    // The screen opens with figures for the default criteria already drawn.
    runStatistics();
}

SalesStatisticsScreen::Page SalesStatisticsScreen::makePage(const QString& title, const char* name)
{
    Page p;
    auto* page = new QWidget(tabs);
    page->setObjectName(QString(name) + "page");
    p.view = new QChartView(page);
    p.view->setObjectName(QString(name) + "chart");
    p.view->setRenderHint(QPainter::Antialiasing);
    p.table = new FlexGrid(page);
    p.table->setObjectName(QString(name) + "table");
    p.table->setFixedCols(0);
    p.stack = new QStackedWidget(page);
    p.stack->addWidget(p.view);
    p.stack->addWidget(p.table);
    p.toggle = new QPushButton(QStringLiteral("查看数据"), page);
    p.toggle->setObjectName(QString(name) + "toggle");
    p.savePicture = new QPushButton(QStringLiteral("保存图片..."), page);
    p.savePicture->setObjectName(QString(name) + "png");
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(p.toggle);
    buttons->addWidget(p.savePicture);
    auto* layout = new QVBoxLayout(page);
    layout->addWidget(p.stack, 1);
    layout->addLayout(buttons);
    tabs->addTab(page, title);

    // The lambdas capture the widget pointers rather than p, because p is returned by value and
    // the local goes away.
    QStackedWidget* stack = p.stack;
    QPushButton* toggle = p.toggle;
    connect(p.toggle, &QPushButton::clicked, this, [stack, toggle] {
        // Index 0 is the chart and index 1 the table; the button text names the view it would
        // switch to.
        const bool toTable = stack->currentIndex() == 0;
        stack->setCurrentIndex(toTable ? 1 : 0);
        toggle->setText(toTable ? QStringLiteral("查看图表") : QStringLiteral("查看数据"));
    });
    QChartView* view = p.view;
    connect(p.savePicture, &QPushButton::clicked, this, [this, view, title] {
        const QString file = QFileDialog::getSaveFileName(this, QStringLiteral("保存图片"),
                                                          title + "-" + QDate::currentDate().toString("yyyyMMdd") + ".png",
                                                          QStringLiteral("PNG 图片 (*.png)"));
        if (file.isEmpty()) return;
        // chartImage reads only page.view, so a Page holding just this view is enough.
        Page probe;
        probe.view = view;
        if (!chartImage(probe).save(file, "PNG"))
            msgBox(QStringLiteral("无法保存图片：") + file, vbExclamation, kTitle);
    });
    return p;
}

void SalesStatisticsScreen::runStatistics()
{
    StatisticsCriteria c;
    c.from = DTPicker1->date();
    c.to = DTPicker2->date();
    c.asOf = prompt().today();
    // Index 0 is 全部 and gives an empty building; any other entry passes its text.
    c.building = combobuilding->currentIndex() > 0 ? combobuilding->currentText() : QString();
    // A reversed range is refused before any query, and figures_ and the charts keep their earlier
    // values.
    if (c.from > c.to) {
        msgBox(QStringLiteral("起始日期不能晚于截止日期！"), vbExclamation, kTitle);
        return;
    }
    // If computeStatistics throws, figures_ is left as it was and nothing is redrawn.
    try {
        figures_ = computeStatistics(CurrentDb(), c);
    } catch (const std::exception& e) {
        msgBox(describe(e), vbExclamation, kTitle);
        return;
    }
    const SalesStatistics& s = *figures_;
    lblheadline->setText(QString("楼盘 %1 套，已售 %2 套，可售 %3 套，保留 %4 套；签约 %5 份，签约金额 %6 元；"
                                 "已收款 %7 元；逾期金额 %8 元")
                             .arg(s.units).arg(s.sold).arg(s.forSale).arg(s.held).arg(s.contractsSigned)
                             .arg(amountText(s.amountSigned), amountText(s.amountCollected), amountText(s.amountOverdue)));
    showMonthly(s);
    showStaff(s);
    showTypes(s);
    showCollections(s);
}

void SalesStatisticsScreen::showMonthly(const SalesStatistics& s)
{
    QChart* chart = freshChart(monthly.view, QStringLiteral("每月签约合同数与金额"));
    auto* bars = new QBarSet(QStringLiteral("签约金额（元）"));
    styleSet(bars, 0);
    auto* line = new QLineSeries;
    line->setName(QStringLiteral("累计金额（元）"));
    line->setPen(QPen(Qt::black, 2, Qt::DashLine));
    QStringList months, tips;
    QVector<QStringList> rows;
    double top = 0;
    for (int i = 0; i < s.months.size(); ++i) {
        const MonthFigures& m = s.months[i];
        // The same label names the bar category, the tooltip and the table row.
        const QString label = m.month.toString("yyyy/M");
        months << label;
        *bars << yuan(m.amount);
        // The line's x value is the month index, which matches the position of the bar for the
        // same month.
        line->append(i, yuan(m.cumulative));
        // The axis top covers the cumulative line as well as the bars, so the line stays inside
        // the chart.
        top = std::max({top, yuan(m.amount), yuan(m.cumulative)});
        tips << QString("%1：%2 份，%3 元（累计 %4 元）").arg(label).arg(m.contracts).arg(amountText(m.amount), amountText(m.cumulative));
        rows << QStringList{label, QString::number(m.contracts), amountText(m.amount), amountText(m.cumulative)};
    }
    tooltips(bars, tips);
    auto* series = new QBarSeries;
    series->append(bars);
    chart->addSeries(series);
    chart->addSeries(line);
    addAxes(chart, months, top, "%.0f");
    fillTable(monthly.table, {"月份", "签约合同数", "签约金额", "累计金额"}, rows);
}

void SalesStatisticsScreen::showStaff(const SalesStatistics& s)
{
    // s.salespeople is treated as ordered best first: the chart uses its first entries, at most
    // 20, and the title mentions the cut only when some are left out.
    const int shown = std::min<int>(kChartCategories, int(s.salespeople.size()));
    QChart* chart = freshChart(staff.view, s.salespeople.size() > shown
                                               ? QString("销售人员业绩（金额前%1名）").arg(shown)
                                               : QStringLiteral("销售人员业绩（金额从高到低）"));
    auto* amount = new QBarSet(QStringLiteral("签约金额（元）"));
    styleSet(amount, 0);
    QStringList names, tips;
    QVector<QStringList> rows;
    double top = 0;
    // Horizontal bars draw their first category at the bottom: the best goes last, so it shows on top.
    for (int i = shown - 1; i >= 0; --i) {
        const SalespersonFigures& f = s.salespeople[i];
        // A salesperson with no name falls back to the bare id; otherwise the label is the name
        // followed by the id in full-width brackets.
        const QString label = f.name.isEmpty() ? f.id : f.name + "（" + f.id + "）";
        names << label;
        *amount << yuan(f.amount);
        top = std::max(top, yuan(f.amount));
        tips << QString("%1：%2 份，%3 元").arg(label).arg(f.contracts).arg(amountText(f.amount));
    }
    // The table keeps the full list in its given order, not the reversed chart order.
    for (const SalespersonFigures& f : s.salespeople)
        rows << QStringList{f.id, f.name, QString::number(f.contracts), amountText(f.amount)};
    tooltips(amount, tips);
    auto* series = new QHorizontalBarSeries;
    series->append(amount);
    chart->addSeries(series);
    addAxes(chart, names, top, "%.0f", true);
    fillTable(staff.table, {"编号", "姓名", "合同数量", "合同金额"}, rows);
}

void SalesStatisticsScreen::showTypes(const SalesStatistics& s)
{
    // The chart shows the unit types that sold most; the table lists every type.
    QVector<UnitTypeFigures> best = s.unitTypes;
    // stable_sort keeps the input order among types with equal sold counts, so which tied types
    // survive the cut to 20 follows the order of s.unitTypes.
    std::stable_sort(best.begin(), best.end(), [](const auto& a, const auto& b) { return a.sold > b.sold; });
    if (best.size() > kChartCategories) best.resize(kChartCategories);
    // The kept types are shown in id order, not by rank; with 25 types, 20 are shown and the title
    // says 20.
    std::sort(best.begin(), best.end(), [](const auto& a, const auto& b) { return a.id < b.id; });
    QChart* chart = freshChart(types.view, s.unitTypes.size() > best.size()
                                               ? QString("已售最多的%1个户型：已售与未售套数").arg(best.size())
                                               : QStringLiteral("各户型已售与未售套数"));
    auto* sold = new QBarSet(QStringLiteral("已售"));
    auto* unsold = new QBarSet(QStringLiteral("未售"));
    styleSet(sold, 0);
    styleSet(unsold, 1);
    QStringList ids, soldTips, unsoldTips;
    QVector<QStringList> rows;
    // The bars are stacked, so the top is the largest sold plus unsold, kept as a whole number to
    // match the %d labels.
    int top = 0;
    for (const UnitTypeFigures& t : s.unitTypes)
        rows << QStringList{t.id, QString::number(t.sold), QString::number(t.unsold), QString::number(t.sold + t.unsold)};
    for (const UnitTypeFigures& t : best) {
        ids << t.id;
        *sold << t.sold;
        *unsold << t.unsold;
        top = std::max(top, t.sold + t.unsold);
        soldTips << QString("%1：已售 %2 套").arg(t.id).arg(t.sold);
        unsoldTips << QString("%1：未售 %2 套").arg(t.id).arg(t.unsold);
    }
    tooltips(sold, soldTips);
    tooltips(unsold, unsoldTips);
    auto* series = new QStackedBarSeries;
    series->append(sold);
    series->append(unsold);
    chart->addSeries(series);
    addAxes(chart, ids, top, "%d");
    fillTable(types.table, {"户型编号", "已售套数", "未售套数", "合计"}, rows);
}

void SalesStatisticsScreen::showCollections(const SalesStatistics& s)
{
    QChart* chart = freshChart(collections.view, QStringLiteral("应收与实收（截至今日）"));
    auto* due = new QBarSet(QStringLiteral("应收金额（元）"));
    auto* paid = new QBarSet(QStringLiteral("实收金额（元）"));
    styleSet(due, 1);
    styleSet(paid, 2);
    QStringList months, dueTips, paidTips;
    QVector<QStringList> rows;
    double top = 0;
    for (const MonthFigures& m : s.months) {
        const QString label = m.month.toString("yyyy/M");
        // A month with nothing due shows - instead of a rate, so rate() is not called there; a
        // rate of 0.8567 shows as 85.7%.
        const QString rate = m.due.units ? QString::number(m.rate() * 100, 'f', 1) + "%" : QString("-");
        months << label;
        *due << yuan(m.due);
        *paid << yuan(m.collected);
        top = std::max({top, yuan(m.due), yuan(m.collected)});
        dueTips << QString("%1 应收：%2 元").arg(label, amountText(m.due));
        paidTips << QString("%1 实收：%2 元，收款率 %3").arg(label, amountText(m.collected), rate);
        rows << QStringList{label, amountText(m.due), amountText(m.collected), rate};
    }
    tooltips(due, dueTips);
    tooltips(paid, paidTips);
    auto* series = new QBarSeries;
    series->append(due);
    series->append(paid);
    chart->addSeries(series);
    addAxes(chart, months, top, "%.0f");
    fillTable(collections.table, {"月份", "应收金额", "实收金额", "收款率"}, rows);
}

QImage SalesStatisticsScreen::chartImage(const Page& page, QSize size) const
{
    // The chart is laid out at the picture's size, whatever its page shows now (a hidden tab has none).
    QChart* chart = page.view->chart();
    // The current geometry is saved and restored afterwards, so the on-screen chart keeps its
    // layout.
    const QRectF shown = chart->geometry();
    chart->setGeometry(QRectF(QPointF(0, 0), QSizeF(size)));
    QImage img(size, QImage::Format_ARGB32);
    img.fill(Qt::white);
    {
        // The painter lives in its own block so that painting has ended before img is returned.
        QPainter p(&img);
        p.setRenderHint(QPainter::Antialiasing);
        // Only the chart's own bounding rectangle in the scene is drawn, scaled to fill the whole
        // image.
        chart->scene()->render(&p, QRectF(QPointF(0, 0), QSizeF(size)), chart->sceneBoundingRect());
    }
    chart->setGeometry(shown);
    return img;
}

QImage SalesStatisticsScreen::reportImage() const
{
    // A4 portrait at 150 dpi: the criteria and headline, then the four charts two by two.
    const int w = 1240, h = 1754, margin = 60;
    QImage img(w, h, QImage::Format_ARGB32);
    // 5906 dots per metre is 150 dpi (150 / 0.0254), so the printed image keeps its A4 size.
    img.setDotsPerMeterX(5906);
    img.setDotsPerMeterY(5906);
    img.fill(Qt::white);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    QFont f = p.font();
    f.setPixelSize(36);
    p.setFont(f);
    p.drawText(QRect(margin, margin, w - 2 * margin, 50), Qt::AlignCenter, kTitle);
    f.setPixelSize(20);
    p.setFont(f);
    const QString range = QString("统计期间：%1 至 %2    楼号：%3    打印日期：%4")
                              .arg(dateText(DTPicker1->date()), dateText(DTPicker2->date()),
                                   combobuilding->currentText(), dateText(prompt().today()));
    p.drawText(QRect(margin, margin + 60, w - 2 * margin, 30), Qt::AlignLeft, range);
    p.drawText(QRect(margin, margin + 95, w - 2 * margin, 60), Qt::AlignLeft | Qt::TextWordWrap, lblheadline->text());
    const Page* pages[] = {&monthly, &staff, &types, &collections};
    // The charts start 180 pixels below the top margin, under the title and text lines. The cells
    // are 560 by 727 pixels, and each chart is drawn 10 pixels smaller so neighbouring charts do
    // not touch.
    const int cellW = (w - 2 * margin) / 2, cellH = (h - margin - 180 - margin) / 2;
    for (int i = 0; i < 4; ++i) {
        // i % 2 picks the column and i / 2 the row, so monthly and staff sit on top and types and
        // collections below.
        const QRect r(margin + (i % 2) * cellW, 180 + margin + (i / 2) * cellH, cellW - 10, cellH - 10);
        p.drawImage(r.topLeft(), chartImage(*pages[i], r.size()));
    }
    return img;
}

}  // namespace qv
