// The grid's text storage: cells keep their texts through overwrites, row removal, column changes
// and the pool's compaction, and a cleared or never-set cell reads as a null text. Cells shown from a
// row source read exactly as if their texts had been written.
#include "core/flexgrid.h"
#include <QHeaderView>
#include <QSignalSpy>
#include <QtTest>

using qv::FlexGrid;
using qv::GridRowSource;
using qv::ValueType;

class TestFlexGrid : public QObject {
    Q_OBJECT
private slots:
    void nullEmptyAndOverwrite();
    void removeRowAndColumns();
    void compactionKeepsTexts();
    void rowSourceReadsAsWritten();
    void rowSourceEdits();
    void clearedThenReshaped_data();
    void clearedThenReshaped();
    void relisted_data();
    void relisted();
    void titleRowClick_data();
    void titleRowClick();
    void titleEdgeDragResizesWithoutClick();
};

void TestFlexGrid::nullEmptyAndOverwrite()
{
    FlexGrid g;
    g.setCols(3);
    g.setRows(3);
    QVERIFY(g.TextMatrix(1, 1).isNull());
    g.setTextMatrix(1, 1, QStringLiteral(""));
    QVERIFY(!g.TextMatrix(1, 1).isNull());
    QCOMPARE(g.TextMatrix(1, 1), QString());
    g.setTextMatrix(1, 1, QStringLiteral("一二三四"));
    g.setTextMatrix(1, 2, QStringLiteral("x"));
    g.setTextMatrix(1, 1, QStringLiteral("五"));          // shorter: written in place
    g.setTextMatrix(1, 2, QStringLiteral("longer text"));  // longer: moved
    QCOMPARE(g.TextMatrix(1, 1), QStringLiteral("五"));
    QCOMPARE(g.TextMatrix(1, 2), QStringLiteral("longer text"));
    g.setTextMatrix(1, 2, QString());
    QVERIFY(g.TextMatrix(1, 2).isNull());
    QCOMPARE(g.TextMatrix(5, 0), QString());   // outside the grid
    g.setTextMatrix(0, 0, QStringLiteral("头"));
    g.Clear();
    QVERIFY(g.TextMatrix(0, 0).isNull());
    QVERIFY(g.TextMatrix(1, 1).isNull());
    QCOMPARE(g.Rows(), 3);
}

void TestFlexGrid::removeRowAndColumns()
{
    FlexGrid g;
    g.setCols(3);
    g.setRows(4);
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 3; ++c) g.setTextMatrix(r, c, QString("%1,%2").arg(r).arg(c));
    g.RemoveItem(2);
    QCOMPARE(g.Rows(), 3);
    QCOMPARE(g.TextMatrix(2, 0), QStringLiteral("3,0"));
    QCOMPARE(g.TextMatrix(1, 2), QStringLiteral("1,2"));
    g.setCols(2);
    QCOMPARE(g.TextMatrix(2, 1), QStringLiteral("3,1"));
    QCOMPARE(g.TextMatrix(2, 2), QString());
    g.setCols(4);
    QVERIFY(g.TextMatrix(2, 3).isNull());
    QCOMPARE(g.TextMatrix(0, 1), QStringLiteral("0,1"));
    g.setRows(2);
    g.setRows(3);
    QVERIFY(g.TextMatrix(2, 0).isNull());   // a row dropped and added again comes back empty
    QCOMPARE(g.TextMatrix(1, 0), QStringLiteral("1,0"));
}

void TestFlexGrid::compactionKeepsTexts()
{
    // Each rewrite is longer than the text before it, so it goes to the end of the pool and most of
    // the pool becomes unused several times over.
    const auto text = [](int r, int round) { return QString("row %1 %2").arg(r).arg(QString(round, QChar(u'长'))); };
    FlexGrid g;
    g.setCols(2);
    g.setRows(1001);
    FlexGrid::Batch batch(g);
    for (int round = 0; round < 40; ++round)
        for (int r = 1; r <= 1000; ++r) g.setTextMatrix(r, round % 2, text(r, round));
    for (int r = 1; r <= 1000; r += 111) {
        QCOMPARE(g.TextMatrix(r, 0), text(r, 38));
        QCOMPARE(g.TextMatrix(r, 1), text(r, 39));
    }
}

namespace {
// Grid columns: 0 = stored column 1 (a date), 1 = written, 2 = stored column 0 (an amount).
std::shared_ptr<GridRowSource> sampleSource()
{
    auto src = std::make_shared<GridRowSource>();
    for (int i = 0; i < 4; ++i)
        src->rows << qv::Row(QVector<QVariant>{QVariant(1234.5 + i), i == 2 ? QVariant() : QVariant(QDate(2021, 3, 1 + i))});
    src->storedCol = {1, -1, 0};
    src->types = {ValueType::Date, ValueType::Text, ValueType::Currency};
    return src;
}
}  // namespace

void TestFlexGrid::rowSourceReadsAsWritten()
{
    FlexGrid g;
    g.setCols(3);
    g.setRows(6);
    g.setTextMatrix(0, 0, QStringLiteral("日期"));
    g.setTextMatrix(4, 0, QStringLiteral("旧"));
    g.setTextMatrix(1, 1, QStringLiteral("w1"));
    // Three of the four source rows, as after a listing that stopped in its fourth row.
    g.setRowSource(sampleSource(), 3);
    QCOMPARE(g.TextMatrix(0, 0), QStringLiteral("日期"));
    QCOMPARE(g.TextMatrix(1, 0), qv::cellText(QDate(2021, 3, 1), ValueType::Date));
    QCOMPARE(g.TextMatrix(1, 1), QStringLiteral("w1"));
    QCOMPARE(g.TextMatrix(2, 2), qv::cellText(1235.5, ValueType::Currency));
    QVERIFY(g.TextMatrix(3, 0).isNull());                    // a null value
    QVERIFY(g.TextMatrix(3, 1).isNull());                    // not a source column
    QCOMPARE(g.TextMatrix(4, 0), QStringLiteral("旧"));       // beyond the rows given
    QVERIFY(g.TextMatrix(4, 2).isNull());
    QVERIFY(g.TextMatrix(5, 2).isNull());
    QCOMPARE(g.TextMatrix(7, 0), QString());                 // outside the grid
    const QAbstractItemModel& m = g.gridModel();
    QCOMPARE(m.data(m.index(1, 2), Qt::DisplayRole).toString(), g.TextMatrix(2, 2));
    QCOMPARE(m.headerData(0, Qt::Horizontal, Qt::DisplayRole).toString(), QStringLiteral("日期"));

    // More source rows than grid rows: only the grid's rows take them.
    FlexGrid small;
    small.setCols(3);
    small.setRows(2);
    small.setRowSource(sampleSource(), 4);
    QCOMPARE(small.Rows(), 2);
    QCOMPARE(small.TextMatrix(1, 2), qv::cellText(1234.5, ValueType::Currency));
}

void TestFlexGrid::rowSourceEdits()
{
    FlexGrid g;
    g.setCols(3);
    g.setRows(5);
    g.setRowSource(sampleSource(), 4);
    const QString row4Amount = qv::cellText(1237.5, ValueType::Currency);
    // Written cells win over the source, a null write included.
    g.setTextMatrix(1, 2, QStringLiteral("改"));
    g.setTextMatrix(2, 2, QString());
    QCOMPARE(g.TextMatrix(1, 2), QStringLiteral("改"));
    QVERIFY(g.TextMatrix(2, 2).isNull());
    // Removing a row moves the rows below it up with their source rows.
    g.RemoveItem(1);
    QCOMPARE(g.Rows(), 4);
    QVERIFY(g.TextMatrix(1, 2).isNull());
    QCOMPARE(g.TextMatrix(3, 2), row4Amount);
    QCOMPARE(g.TextMatrix(3, 0), qv::cellText(QDate(2021, 3, 4), ValueType::Date));
    // Fewer columns and back: the kept column keeps its source, the new one is empty.
    g.setCols(1);
    QCOMPARE(g.TextMatrix(3, 0), qv::cellText(QDate(2021, 3, 4), ValueType::Date));
    g.setCols(3);
    QVERIFY(g.TextMatrix(3, 2).isNull());
    // Rows dropped and added again come back empty.
    g.setRows(3);
    g.setRows(4);
    QVERIFY(g.TextMatrix(3, 0).isNull());
    QVERIFY(g.TextMatrix(2, 0).isNull());                    // its source value is null
    // A new source for other cells: the previous source's cells keep their texts, even through
    // the pool's compaction.
    const QString row2Date = qv::cellText(QDate(2021, 3, 2), ValueType::Date);
    QCOMPARE(g.TextMatrix(1, 0), row2Date);
    auto other = std::make_shared<GridRowSource>();
    other->rows << qv::Row(QVector<QVariant>{QVariant(QStringLiteral("新"))});
    other->storedCol = {-1, 0, -1};
    other->types = {ValueType::Text, ValueType::Text, ValueType::Text};
    g.setRowSource(other, 1);
    QCOMPARE(g.TextMatrix(1, 1), QStringLiteral("新"));
    QCOMPARE(g.TextMatrix(1, 0), row2Date);
    QVERIFY(g.TextMatrix(2, 0).isNull());
    for (int round = 0; round < 3000; ++round) g.setTextMatrix(0, 2, QString(round % 100 + 1, QChar(u'x')));
    QCOMPARE(g.TextMatrix(1, 0), row2Date);
    QCOMPARE(g.TextMatrix(1, 1), QStringLiteral("新"));
    // Clear drops everything; the size stays.
    g.Clear();
    QVERIFY(g.TextMatrix(1, 0).isNull());
    QCOMPARE(g.Rows(), 4);
}

void TestFlexGrid::clearedThenReshaped_data()
{
    QTest::addColumn<int>("action");
    QTest::newRow("shrink") << 0;
    QTest::newRow("grow") << 1;
    QTest::newRow("columns") << 2;
    QTest::newRow("remove row") << 3;
    QTest::newRow("write one cell") << 4;
    QTest::newRow("new row source") << 5;
}

// Whatever follows a Clear, no text of before the Clear reappears, and what is written after it stays.
void TestFlexGrid::clearedThenReshaped()
{
    QFETCH(int, action);
    FlexGrid g;
    g.setCols(3);
    g.setRows(5);
    for (int r = 0; r < 5; ++r)
        for (int c = 0; c < 3; ++c) g.setTextMatrix(r, c, QString("old %1,%2").arg(r).arg(c));
    g.setRowSource(sampleSource(), 4);
    g.Clear();
    switch (action) {
    case 0: g.setRows(3); break;
    case 1: g.setRows(8); break;
    case 2: g.setCols(4); break;
    case 3: g.RemoveItem(2); break;
    case 4: g.setTextMatrix(2, 1, QStringLiteral("新")); break;
    case 5: g.setRowSource(sampleSource(), 1); break;
    }
    for (int r = 0; r < g.Rows(); ++r)
        for (int c = 0; c < g.Cols(); ++c) {
            const QString t = g.TextMatrix(r, c);
            if (action == 4 && r == 2 && c == 1) QCOMPARE(t, QStringLiteral("新"));
            else if (action == 5 && r == 1 && c != 1) QVERIFY(!t.isEmpty());
            else QVERIFY2(t.isNull(), qPrintable(QString("%1,%2: %3").arg(r).arg(c).arg(t)));
        }
    g.setTextMatrix(1, 1, QStringLiteral("后"));
    QCOMPARE(g.TextMatrix(1, 1), QStringLiteral("后"));
}

namespace {
// A listing as the query screens make it, in one batch: the grid reshaped to `rows` data rows and
// `cols` columns, titles, the first cols - 1 columns from a row source of `rows` rows, the last
// column written cell by cell; `shown` rows are given to the source (fewer: the listing stopped).
void list(FlexGrid& g, const QString& tag, int rows, int cols, int shown)
{
    FlexGrid::Batch batch(g);
    g.setCols(cols);
    g.setRows(rows + 1);
    for (int c = 0; c < cols; ++c) g.setTextMatrix(0, c, QString("%1 title %2").arg(tag).arg(c));
    auto src = std::make_shared<GridRowSource>();
    for (int r = 1; r <= rows; ++r) {
        QVector<QVariant> values;
        for (int c = 0; c < cols - 1; ++c) values << QVariant(QString("%1 %2,%3").arg(tag).arg(r).arg(c));
        src->rows << qv::Row(values);
    }
    for (int c = 0; c < cols - 1; ++c) {
        src->storedCol << c;
        src->types << ValueType::Text;
    }
    for (int r = 1; r <= shown; ++r) g.setTextMatrix(r, cols - 1, QString("%1 %2,%3").arg(tag).arg(r).arg(cols - 1));
    g.setRowSource(src, shown);
}
}  // namespace

void TestFlexGrid::relisted_data()
{
    QTest::addColumn<bool>("cleared");
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("cols");
    QTest::addColumn<int>("shown");
    // The previous listing: 6 rows of 4 columns, all shown.
    QTest::newRow("same size") << false << 6 << 4 << 6;
    QTest::newRow("same size, cleared") << true << 6 << 4 << 6;
    QTest::newRow("fewer rows") << false << 2 << 4 << 2;
    QTest::newRow("fewer rows, cleared") << true << 2 << 4 << 2;
    QTest::newRow("more rows") << false << 9 << 4 << 9;
    QTest::newRow("more rows, cleared") << true << 9 << 4 << 9;
    QTest::newRow("fewer columns") << false << 6 << 3 << 6;
    QTest::newRow("fewer columns, cleared") << true << 3 << 2 << 3;
    QTest::newRow("more columns") << false << 6 << 5 << 6;
    QTest::newRow("more columns, cleared") << true << 8 << 6 << 8;
    QTest::newRow("no rows, cleared") << true << 0 << 4 << 0;
    // The new listing stopped after its third row: without a clear, the rows below it still show
    // the previous listing's texts, as they did when the rows were written one by one.
    QTest::newRow("stopped") << false << 6 << 4 << 3;
    QTest::newRow("stopped, cleared") << true << 6 << 4 << 3;
}

// A grid listed again (after a Clear, as a criterion does, or directly, as 所有 does) shows the new
// listing and nothing of the previous one, except the rows a stopped listing left unwritten.
void TestFlexGrid::relisted()
{
    QFETCH(bool, cleared);
    QFETCH(int, rows);
    QFETCH(int, cols);
    QFETCH(int, shown);
    FlexGrid g;
    list(g, "a", 6, 4, 6);
    if (cleared) g.Clear();
    list(g, "b", rows, cols, shown);
    QCOMPARE(g.Rows(), rows + 1);
    QCOMPARE(g.Cols(), cols);
    const QAbstractItemModel& m = g.gridModel();
    QCOMPARE(m.rowCount(), rows);
    QCOMPARE(m.columnCount(), cols);
    for (int r = 0; r <= rows; ++r)
        for (int c = 0; c < cols; ++c) {
            QString want;
            if (r == 0) want = QString("b title %1").arg(c);
            else if (r <= shown) want = QString("b %1,%2").arg(r).arg(c);
            else if (!cleared && c < 4 && r <= 6) want = QString("a %1,%2").arg(r).arg(c);
            QCOMPARE(g.TextMatrix(r, c), want);
            if (r > 0) QCOMPARE(m.data(m.index(r - 1, c), Qt::DisplayRole).toString(), want);
        }
}

namespace {
// A shown grid of `rows` grid rows (the title row included) and three titled columns, in grid order.
void showTitledGrid(FlexGrid& g, int rows)
{
    g.setCols(3);
    g.setRows(rows);
    for (int c = 0; c < 3; ++c) g.setTextMatrix(0, c, QString("title %1").arg(c));
    for (int r = 1; r < rows; ++r) g.setTextMatrix(r, 0, QString::number(10 - r));   // descending keys
    g.resize(400, 200);
    g.show();
    QVERIFY(QTest::qWaitForWindowExposed(&g));
}
QPoint titleCentre(FlexGrid& g, int section)
{
    QHeaderView* h = g.horizontalHeader();
    return {h->sectionViewportPosition(section) + h->sectionSize(section) / 2, h->height() / 2};
}
}  // namespace

void TestFlexGrid::titleRowClick_data()
{
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("current");   // the current grid row before the click
    QTest::addColumn<int>("section");
    QTest::addColumn<int>("row");       // Row() the click handler sees
    QTest::newRow("empty grid, first title") << 1 << 0 << 0 << 0;
    QTest::newRow("empty grid, last title") << 1 << 0 << 2 << 0;
    QTest::newRow("filled grid keeps its current row") << 4 << 2 << 1 << 2;
    QTest::newRow("filled grid before any row is chosen") << 4 << 0 << 2 << 0;
}

// A click on a title reaches the grid's click handling once, with the clicked column and row 0 on
// an empty grid; it neither sorts the rows nor moves the current row.
void TestFlexGrid::titleRowClick()
{
    QFETCH(int, rows);
    QFETCH(int, current);
    QFETCH(int, section);
    QFETCH(int, row);
    FlexGrid g;
    showTitledGrid(g, rows);
    g.setRow(current);
    int seenRow = -1, seenCol = -1;
    QSignalSpy clicks(&g, &FlexGrid::Click);
    connect(&g, &FlexGrid::Click, &g, [&] {
        seenRow = g.Row();
        seenCol = g.Col();
    });
    QTest::mouseClick(g.horizontalHeader()->viewport(), Qt::LeftButton, {}, titleCentre(g, section));
    QCOMPARE(clicks.count(), 1);
    QCOMPARE(seenRow, row);
    QCOMPARE(seenCol, section);
    for (int r = 1; r < rows; ++r) QCOMPARE(g.TextMatrix(r, 0), QString::number(10 - r));
    for (int r = 0; r < g.model()->rowCount(); ++r)
        QCOMPARE(g.model()->index(r, 0).data().toString(), QString::number(9 - r));   // the view's order too
    QCOMPARE(g.TextMatrix(0, section), QString("title %1").arg(section));
}

// Dragging the edge between two titles widens the column and is not a click.
void TestFlexGrid::titleEdgeDragResizesWithoutClick()
{
    FlexGrid g;
    showTitledGrid(g, 1);
    QHeaderView* h = g.horizontalHeader();
    QWidget* vp = h->viewport();
    const int before = g.columnWidth(0);
    const QPoint edge(h->sectionViewportPosition(0) + before - 1, h->height() / 2);
    QSignalSpy clicks(&g, &FlexGrid::Click);
    QTest::mousePress(vp, Qt::LeftButton, {}, edge);
    QMouseEvent move(QEvent::MouseMove, edge + QPoint(40, 0), vp->mapToGlobal(edge + QPoint(40, 0)), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(vp, &move);
    QTest::mouseRelease(vp, Qt::LeftButton, {}, edge + QPoint(40, 0));
    QCOMPARE(g.columnWidth(0), before + 40);
    QCOMPARE(clicks.count(), 0);
}

QTEST_MAIN(TestFlexGrid)
#include "test_flexgrid.moc"
