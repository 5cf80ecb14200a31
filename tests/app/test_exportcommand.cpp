// quvela --export: each list is written as its query screen shows it when opened (same captions,
// same rows in the same order), read back by Python's csv module and openpyxl; wrong arguments and
// an unwritable output give a non-zero status and leave no file.
#include "app/exportcommand.h"
#include "core/flexgrid.h"
#include "screens/customer/customerquery.h"
#include "screens/payment/feequery.h"
#include "screens/payment/collectionquery.h"
#include "screens/property/unitquery.h"
#include "screens/property/unittypequery.h"
#include "screens/sales/contractquery.h"
#include "screens/sales/salespersonquery.h"
#include "support/outsidereader.h"
#include "support/scriptedprompt.h"
#include "support/testdb.h"
#include <QJsonArray>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QtTest>
#include <functional>
#include <memory>

using namespace qv;
using qv::test::ScriptedPrompt;
using qv::test::TestDb;

// Registers the factory type so QFETCH can carry a screen constructor per row. The screen is then
// built inside the test, after TestDb exists, not when the data table is made.
Q_DECLARE_METATYPE(std::function<QWidget*()>)

class TestExportCommand : public QObject {
    Q_OBJECT
private slots:
    void listAsTheScreenShowsIt_data();
    void listAsTheScreenShowsIt();
    void workbookKeepsKinds();
    void badArguments_data();
    void badArguments();
};

void TestExportCommand::listAsTheScreenShowsIt_data()
{
    // list is the --export name, make builds the screen showing that list, and grid is the object
    // name of the screen's FlexGrid.
    QTest::addColumn<QString>("list");
    QTest::addColumn<std::function<QWidget*()>>("make");
    QTest::addColumn<QString>("grid");
    QTest::newRow("unittypes") << "unittypes" << std::function<QWidget*()>([] { return new UnitTypeQuery; }) << "gridhuxing";
    QTest::newRow("units") << "units" << std::function<QWidget*()>([] { return new UnitQuery; }) << "gridloupan";
    QTest::newRow("customers") << "customers" << std::function<QWidget*()>([] { return new CustomerQuery; }) << "gridkehu";
    QTest::newRow("staff") << "staff" << std::function<QWidget*()>([] { return new SalespersonQuery; }) << "MSHFlexGrid1";
    QTest::newRow("contracts") << "contracts" << std::function<QWidget*()>([] { return new ContractQuery; }) << "gridhetong";
    QTest::newRow("fees") << "fees" << std::function<QWidget*()>([] { return new FeeQuery; }) << "MSHFlexGrid1";
    QTest::newRow("collections") << "collections" << std::function<QWidget*()>([] { return new CollectionQuery; }) << "MSHFlexGrid1";
}

void TestExportCommand::listAsTheScreenShowsIt()
{
    QFETCH(QString, list);
    QFETCH(std::function<QWidget*()>, make);
    QFETCH(QString, grid);
    TestDb db(true);
    QTemporaryDir out;
    const QString path = out.filePath(list + ".csv");
    // The command runs in-process, with "quvela" first as on a real command line, and writes the
    // file before the screen is opened.
    QCOMPARE(exportListCommand({"quvela", "--export", list, "--format", "csv", "--output", path}), 0);

    // Set up before the screen is built, and checked once it has opened.
    ScriptedPrompt prompts;
    std::unique_ptr<QWidget> screen(make());
    const FlexGrid* g = screen->findChild<FlexGrid*>(grid);
    QVERIFY(g);
    QV_VERIFY_PROMPTS(prompts);
    // The header row is read as a row like the grid's caption row, so the two counts compare
    // directly.
    const QJsonArray rows = qv::test::readCsv(path).object()["rows"].toArray();
    // Without data rows the comparison would pass on captions alone.
    QVERIFY2(g->Rows() > 1, "the sample office has rows in every list");
    QCOMPARE(rows.size(), g->Rows());
    for (int r = 0; r < g->Rows(); ++r) {
        QCOMPARE(rows[r].toArray().size(), g->Cols());
        // Every cell is compared as text, so number and date formatting must match the screen
        // exactly.
        for (int c = 0; c < g->Cols(); ++c) QCOMPARE(rows[r].toArray()[c].toString(), g->TextMatrix(r, c));
    }
}

void TestExportCommand::workbookKeepsKinds()
{
    TestDb db(true);
    QTemporaryDir out;
    const QString path = out.filePath("contracts.xlsx");
    // The format is given in capitals here and lowercase in the csv rows, and both succeed.
    QCOMPARE(exportListCommand({"quvela", "--export", "contracts", "--format", "XLSX", "--output", path}), 0);
    const QJsonObject book = qv::test::readXlsx(path).object();
    QCOMPARE(book["title"].toString(), QStringLiteral("合同查询"));
    const QJsonArray header = book["rows"].toArray()[0].toArray();
    const QJsonArray first = book["rows"].toArray()[1].toArray();
    // Finds a column by its caption in the header row and returns that cell of the first data row.
    // An unknown caption gives an empty object, so the comparisons fail rather than read out of
    // range.
    auto at = [&](const QString& caption) {
        for (int c = 0; c < header.size(); ++c)
            if (header[c].toObject()["v"].toString() == caption) return first[c].toObject();
        return QJsonObject();
    };
    QCOMPARE(at("合同编号")["t"].toString(), QStringLiteral("s"));
    // Leading zeros survive, so the unit number was written as text, not as the number 1010101.
    QCOMPARE(at("楼盘编号")["v"].toString(), QStringLiteral("01010101"));
    // An 18-digit identity number kept as text keeps every digit; spreadsheets hold only 15
    // significant digits of a number.
    QCOMPARE(at("身份证号")["v"].toString().size(), 18);
    QCOMPARE(at("单位价格")["t"].toString(), QStringLiteral("n"));
    QCOMPARE(at("单位价格")["f"].toString(), QStringLiteral("#,##0.00"));
    QCOMPARE(at("合同日期")["t"].toString(), QStringLiteral("d"));
    QCOMPARE(at("合同日期")["f"].toString(), QStringLiteral("yyyy/m/d"));
}

void TestExportCommand::badArguments_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("status");
    // "@" stands for a path inside the temporary folder. The first four rows are argument errors
    // with status 2; the last fails only when writing, with status 1.
    QTest::newRow("unknown list") << QStringList{"--export", "buildings", "--format", "csv", "--output", "@"} << 2;
    QTest::newRow("unknown format") << QStringList{"--export", "units", "--format", "xls", "--output", "@"} << 2;
    QTest::newRow("no format") << QStringList{"--export", "units", "--output", "@"} << 2;
    QTest::newRow("no output") << QStringList{"--export", "units", "--format", "csv"} << 2;
    QTest::newRow("folder missing") << QStringList{"--export", "units", "--format", "xlsx", "--output", "@/none/u.xlsx"} << 1;
}

void TestExportCommand::badArguments()
{
    QFETCH(QStringList, args);
    QFETCH(int, status);
    TestDb db(true);
    QTemporaryDir out;
    for (QString& a : args) a.replace("@", out.filePath("out"));
    QCOMPARE(exportListCommand(QStringList{"quvela"} + args), status);
    // The folder must stay empty after any failure, hidden files included: no partial file is
    // left.
    QCOMPARE(QDir(out.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList{});
}

QTEST_MAIN(TestExportCommand)
#include "test_exportcommand.moc"
