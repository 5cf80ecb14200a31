// The statistics screen on the sample office: figures shown, charts built from them, pictures written.
#include "core/flexgrid.h"
#include "screens/reports/salesstatisticsscreen.h"
#include "support/scriptedprompt.h"
#include "support/testdb.h"
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QComboBox>
#include <QDateEdit>
#include <QHorizontalBarSeries>
#include <QLabel>
#include <QPushButton>
#include <QStackedBarSeries>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QtTest>

using namespace qv;
using qv::test::ScriptedPrompt;
using qv::test::TestDb;

namespace {
// Walks the chart's series in order and returns the first one whose type is Series, or nullptr if
// none is. qobject_cast skips series of other types, so a chart mixing kinds can be searched one
// kind at a time.
template <typename Series>
Series* firstSeries(QChartView* v)
{
    for (QAbstractSeries* s : v->chart()->series())
        if (auto* typed = qobject_cast<Series*>(s)) return typed;
    return nullptr;
}
}  // namespace

class TestStatisticsScreen : public QObject {
    Q_OBJECT
private slots:
    void chartsAreBuiltFromTheFigures()
    {
        // TestDb(true) opens the sample office. The prompt script exists before the screen is
        // built, and the verify right after construction checks that opening raised no prompt it
        // did not expect.
        TestDb t(true);
        ScriptedPrompt p;
        SalesStatisticsScreen s;   // runs for this year on opening
        QV_VERIFY_PROMPTS(p);
        QVERIFY(s.figures());
        const SalesStatistics& f = *s.figures();
        QVERIFY(s.lblheadline->text().startsWith(QString("楼盘 %1 套，已售 %2 套").arg(f.units).arg(f.sold)));

        auto* monthly = firstSeries<QBarSeries>(s.monthly.view);
        QVERIFY(monthly);
        QCOMPARE(monthly->barSets().value(0)->count(), 12);
        for (int m = 0; m < 12; ++m)
            QCOMPARE(monthly->barSets()[0]->at(m), double(f.months[m].amount.units) / 10000.0);
        auto* staff = firstSeries<QHorizontalBarSeries>(s.staff.view);
        QVERIFY(staff);
        // The horizontal chart has one bar per salesperson in the figures.
        QCOMPARE(staff->barSets()[0]->count(), f.salespeople.size());
        auto* types = firstSeries<QStackedBarSeries>(s.types.view);
        QVERIFY(types);
        // The stacked chart has exactly two bar sets. Summing the first set over all unit types
        // must give f.sold, so that set holds sold counts per type; int() is exact here because
        // the counts are whole.
        QCOMPARE(types->barSets().size(), 2);
        int sold = 0;
        for (int i = 0; i < types->barSets()[0]->count(); ++i) sold += int(types->barSets()[0]->at(i));
        QCOMPARE(sold, f.sold);

        // The table behind a chart, one click away.
        QCOMPARE(s.staff.table->TextMatrix(0, 3), QString("合同金额"));
        // Row 0 of the table holds the titles, so the first salesperson is row 1, with the amount
        // in amountText's format.
        QCOMPARE(s.staff.table->TextMatrix(1, 3), amountText(f.salespeople[0].amount));
        // The toggle flips the stack from chart to table and relabels itself, so a second click
        // would lead back to the chart.
        s.staff.toggle->click();
        QCOMPARE(s.staff.stack->currentWidget(), static_cast<QWidget*>(s.staff.table));
        QCOMPARE(s.staff.toggle->text(), QString("查看图表"));
    }

    void picturesAndPrintout()
    {
        TestDb t(true);
        ScriptedPrompt p;
        SalesStatisticsScreen s;
        QTemporaryDir dir;
        const QString png = dir.path() + "/chart.png";
        // The chart is saved to disk and read back, so the size and pixel checks test the written
        // file, not the in-memory image.
        QVERIFY(s.chartImage(s.collections).save(png, "PNG"));
        QImage back(png);
        QCOMPARE(back.size(), QSize(900, 560));
        // Not a blank page: the chart drew something dark (axes, labels, bars).
        int dark = 0;
        // Samples every fourth pixel both ways. A 900 by 560 image gives 225 × 140 = 31500
        // samples, of which more than 100 must have a gray value below 128.
        for (int y = 0; y < back.height(); y += 4)
            for (int x = 0; x < back.width(); x += 4) dark += qGray(back.pixel(x, y)) < 128 ? 1 : 0;
        QVERIFY(dark > 100);
        p.expectPrint();
        s.cmdprint->click();
        QV_VERIFY_PROMPTS(p);
        QCOMPARE(p.printed().size(), 1);
        QCOMPARE(p.printed()[0].size(), QSize(1240, 1754));
    }

    void aRangeBackwardsIsRefused()
    {
        TestDb t(true);
        ScriptedPrompt p;
        SalesStatisticsScreen s;
        s.DTPicker1->setDate(QDate(2026, 6, 1));
        s.DTPicker2->setDate(QDate(2026, 5, 1));
        // Start 2026-06-01 is after end 2026-05-01, so pressing the run button must raise this one
        // message, with title 销售统计.
        p.expectMessage("起始日期不能晚于截止日期！", vbExclamation, QString("销售统计"));
        s.cmdstat->click();
        QV_VERIFY_PROMPTS(p);
    }

    void amountTextRoundsToFen_data()
    {
        QTest::addColumn<QString>("amount");
        QTest::addColumn<QString>("text");
        QTest::newRow("whole") << "1360000" << "1360000.00";
        // Half a fen rounds away from zero: 0.005 becomes 0.01 and -12.345 becomes -12.35. Whole
        // and short amounts are padded to two decimals.
        QTest::newRow("half fen up") << "0.005" << "0.01";
        QTest::newRow("negative") << "-12.345" << "-12.35";
        QTest::newRow("small negative") << "-0.5" << "-0.50";
    }
    void amountTextRoundsToFen()
    {
        QFETCH(QString, amount);
        // The value of Currency::parse is dereferenced without a check, so every row must hold a
        // parseable amount.
        QTEST(amountText(*Currency::parse(amount)), "text");
    }
};

QTEST_MAIN(TestStatisticsScreen)
#include "test_statistics_screen.moc"
