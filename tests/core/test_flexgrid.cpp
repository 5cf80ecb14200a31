// The grid's text storage: cells keep their texts through overwrites, row removal, column changes
// and the pool's compaction, and a cleared or never-set cell reads as a null text.
#include "core/flexgrid.h"
#include <QtTest>

using qv::FlexGrid;

class TestFlexGrid : public QObject {
    Q_OBJECT
private slots:
    void nullEmptyAndOverwrite();
    void removeRowAndColumns();
    void compactionKeepsTexts();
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

QTEST_MAIN(TestFlexGrid)
#include "test_flexgrid.moc"
