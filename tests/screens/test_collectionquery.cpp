// The collection query: the list, its four criteria, the plan of a clicked collection's contract,
// the printed list; and a collection recorded on the receipt screen as the queries see it.
#include "screens/payment/collectionquery.h"
#include "screens/payment/collectionregistration.h"
#include "screens/sales/contractquery.h"
#include "core/db/currentdb.h"
#include "core/flexgrid.h"
#include "support/scriptedprompt.h"
#include "support/testdb.h"

#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

using namespace qv;
using namespace qv::test;

namespace {

// Grid rows count the header as row 0, so grid row r is model row r - 1. The grid is shown and
// scrolled first so that visualRect gives an on-screen point for the click.
void clickRow(FlexGrid* g, int row)
{
    g->show();
    const QModelIndex idx = g->gridModel().index(row - 1, 0);
    g->scrollTo(idx);
    QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, g->visualRect(idx).center());
}

// Reads column c from row 1 to the last row, skipping the header. A grid with only its header row
// gives an empty list, which is how the tests express "nothing found".
QStringList column(const FlexGrid* g, int c)
{
    QStringList out;
    for (int r = 1; r < g->Rows(); ++r) out << g->TextMatrix(r, c);
    return out;
}

// Reads every column of one row. Row 0 gives the header texts.
QStringList rowTexts(const FlexGrid* g, int r)
{
    QStringList out;
    for (int c = 0; c < g->Cols(); ++c) out << g->TextMatrix(r, c);
    return out;
}

// Four collections of three contracts; contract 2 has a plan of three rows, contract 3 none.
void fixture()
{
    // Each row holds the eight 收款登记 columns as text and is converted to the column's type: the
    // contract to int, the date from ISO form, the amount to double. The Chinese texts go through
    // fromUtf8 because they are narrow literals.
    auto& db = CurrentDb();
    const char* rows[][8] = {
        {"SK00001", "1", "01010101", "2026-09-01", "380000", "现金", "周倩", "王建国"},
        {"SK00002", "2", "01010201", "2026-09-08", "120000", "转账", "周倩", "李秀英"},
        {"SK00003", "2", "01010201", "2026-12-08", "125000", "现金", "赵敏", "李秀英"},
        {"SK00004", "3", "01020302", "2026-10-15", "5000.5", "支票", "赵敏", "张伟"},
    };
    for (const auto& r : rows)
        db.ExeSql("insert into 收款登记 values (?, ?, ?, ?, ?, ?, ?, ?)", QString(r[0]), QString(r[1]).toInt(),
                  QString(r[2]), QDate::fromString(r[3], Qt::ISODate), QString(r[4]).toDouble(),
                  QString::fromUtf8(r[5]), QString::fromUtf8(r[6]), QString::fromUtf8(r[7]));
    // Plan rows are contract, due date, amount and a paid flag. Contract 1 gets one row, contract
    // 2 three rows, and contract 3 none.
    db.ExeSql("insert into 预计付款 values (1, '2026-09-01', 380000, '是')");
    db.ExeSql("insert into 预计付款 values (2, '2026-09-08', 120000, '是')");
    db.ExeSql("insert into 预计付款 values (2, '2026-12-08', 125000, '否')");
    // The fractional amount checks that the lower grid shows 130000.5 without rounding.
    db.ExeSql("insert into 预计付款 values (2, '2027-03-08', 130000.5, '否')");
}

}  // namespace

// Every slot builds a fresh TestDb and ScriptedPrompt. Most also load fixture(). Any message or
// print a slot expects is queued on the prompt before the action that raises it.
class TestFrmshoukuanfind : public QObject {
    Q_OBJECT

private slots:
    void opening();
    void criteria_data();
    void criteria();
    void noCriterionClearsTheGrid();
    void clickShowsThePlan();
    void clickOnAnEmptyList();
    void printTheList();
    void recordedCollectionSeenByTheQueries();
};

void TestFrmshoukuanfind::opening()
{
    TestDb db;
    fixture();
    ScriptedPrompt p;
    CollectionQuery f;
    QCOMPARE(f.windowTitle(), QString("收款情况查询"));
    QCOMPARE(rowTexts(f.MSHFlexGrid1, 0),
             QStringList({"收款单号", "合同号", "楼盘编号", "收款日期", "收款金额", "付款方式", "收款人", "交款人"}));
    // With no criterion chosen, the opening list holds all four collections in receipt-number
    // order.
    QCOMPARE(column(f.MSHFlexGrid1, 0), QStringList({"SK00001", "SK00002", "SK00003", "SK00004"}));
    // Dates appear as year/month/day with slashes, and the amount 5000.5 keeps its fraction.
    QCOMPARE(rowTexts(f.MSHFlexGrid1, 4),
             QStringList({"SK00004", "3", "01020302", "2026/10/15", "5000.5", "支票", "赵敏", "张伟"}));
    // Before the first click the lower grid shows nothing.
    QCOMPARE(f.MSHFlexGrid2->Rows(), 1);
    // The lower grid starts with a single header row of three blank cells. Its titles appear only
    // after the first click.
    QCOMPARE(rowTexts(f.MSHFlexGrid2, 0), QStringList({"", "", ""}));
    QV_VERIFY_PROMPTS(p);
}

void TestFrmshoukuanfind::criteria_data()
{
    // option is the 1-based index of the chosen radio button. typed is used by options 1 to 3,
    // from and to only by option 4, and found lists the expected receipt numbers in order.
    QTest::addColumn<int>("option");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QDate>("from");
    QTest::addColumn<QDate>("to");
    QTest::addColumn<QStringList>("found");

    // An invalid QDate, which criteria() takes as "leave the date pickers alone".
    const QDate none;
    QTest::newRow("receipt number") << 1 << "SK00003" << none << none << QStringList{"SK00003"};
    // The typed text is not trimmed, so a leading blank matches nothing.
    QTest::newRow("receipt number as typed") << 1 << " SK00003" << none << none << QStringList{};
    // A quote in the text finds nothing and raises no message, since criteria() queues none.
    QTest::newRow("receipt number with a quote") << 1 << "SK'3" << none << none << QStringList{};
    QTest::newRow("unit") << 2 << "01010201" << none << none << QStringList{"SK00002", "SK00003"};
    QTest::newRow("unit without collections") << 2 << "02020101" << none << none << QStringList{};
    QTest::newRow("payer") << 3 << "李秀英" << none << none << QStringList{"SK00002", "SK00003"};
    QTest::newRow("payer with a trailing blank") << 3 << "张伟 " << none << none << QStringList{};
    // Both ends count: 2026-09-08 and 2026-10-15 are in, 2026-09-01 and 2026-12-08 are out.
    QTest::newRow("dates, both ends included") << 4 << "" << QDate(2026, 9, 8) << QDate(2026, 10, 15)
                                               << QStringList{"SK00002", "SK00004"};
    QTest::newRow("one day") << 4 << "" << QDate(2026, 12, 8) << QDate(2026, 12, 8) << QStringList{"SK00003"};
    // A range whose start is after its end is not swapped; it simply matches nothing.
    QTest::newRow("first date after the last") << 4 << "" << QDate(2026, 12, 31) << QDate(2026, 1, 1)
                                               << QStringList{};
}

void TestFrmshoukuanfind::criteria()
{
    QFETCH(int, option);
    QFETCH(QString, typed);
    QFETCH(QDate, from);
    QFETCH(QDate, to);
    QFETCH(QStringList, found);
    TestDb db;
    fixture();
    ScriptedPrompt p;
    CollectionQuery f;
    // Both arrays are indexed by option - 1. Option 4 has no text box, hence the nullptr, and uses
    // only the date pickers.
    QRadioButton* options[] = {f.Option1, f.Option2, f.Option3, f.Option4};
    QLineEdit* boxes[] = {f.txtnum, f.txtloupannum, f.txtjkr, nullptr};
    // A value typed for another criterion does not count.
    f.txtnum->setText("SK00001");
    f.txtjkr->setText("王建国");
    options[option - 1]->setChecked(true);
    if (boxes[option - 1]) boxes[option - 1]->setText(typed);
    if (from.isValid()) {
        f.DTPicker1->setDate(from);
        f.DTPicker2->setDate(to);
    }
    f.cmdfind->click();
    QV_VERIFY_PROMPTS(p);
    // One header row plus one row per match. For example, "unit" expects 3 rows.
    QCOMPARE(f.MSHFlexGrid1->Rows(), found.size() + 1);
    QCOMPARE(column(f.MSHFlexGrid1, 0), found);
    // Even an empty result keeps the header row; column 7 is the payer title.
    QCOMPARE(f.MSHFlexGrid1->TextMatrix(0, 7), QString("交款人"));
}

// With no radio button checked, Find blanks every cell of the list, header included, and gives no
// message, even though a receipt number is typed.
void TestFrmshoukuanfind::noCriterionClearsTheGrid()
{
    TestDb db;
    fixture();
    ScriptedPrompt p;
    CollectionQuery f;
    f.txtnum->setText("SK00001");
    f.cmdfind->click();
    QV_VERIFY_PROMPTS(p);
    for (int r = 0; r < f.MSHFlexGrid1->Rows(); ++r)
        QCOMPARE(rowTexts(f.MSHFlexGrid1, r), QStringList(8, QString()));
}

void TestFrmshoukuanfind::clickShowsThePlan()
{
    TestDb db;
    fixture();
    ScriptedPrompt p;
    CollectionQuery f;
    f.show();
    QVERIFY(QTest::qWaitForWindowExposed(&f));
    clickRow(f.MSHFlexGrid1, 3);    // SK00003, contract 2
    QCOMPARE(rowTexts(f.MSHFlexGrid2, 0), QStringList({"付款日期", "付款金额", "是否已付款"}));
    // Header plus all three plan rows of contract 2. The lower grid lists the whole plan of the
    // clicked row's contract, not just the instalment of that collection.
    QCOMPARE(f.MSHFlexGrid2->Rows(), 4);
    // Plan dates drop leading zeros in month and day, as in 2026/9/8.
    QCOMPARE(rowTexts(f.MSHFlexGrid2, 1), QStringList({"2026/9/8", "120000", "是"}));
    QCOMPARE(rowTexts(f.MSHFlexGrid2, 3), QStringList({"2027/3/8", "130000.5", "否"}));

    clickRow(f.MSHFlexGrid1, 4);    // SK00004, contract 3 has no plan
    // Contract 3 has no plan, so only the header row is left. The titles are still written, which
    // replaces the previous contract's rows.
    QCOMPARE(f.MSHFlexGrid2->Rows(), 1);
    QCOMPARE(rowTexts(f.MSHFlexGrid2, 0), QStringList({"付款日期", "付款金额", "是否已付款"}));

    clickRow(f.MSHFlexGrid1, 1);
    QCOMPARE(column(f.MSHFlexGrid2, 1), QStringList({"380000"}));

    // A contract number without a leading number reads as 0 and lists the plan of contract 0.
    CurrentDb().ExeSql("insert into 预计付款 values (0, '2026-01-01', 1, '否')");
    // The click takes the contract from column 1 of the list itself, so blanking only the grid
    // cell is enough. The empty text reads as 0 and finds the row inserted just above.
    f.MSHFlexGrid1->setTextMatrix(2, 1, "");
    clickRow(f.MSHFlexGrid1, 2);
    QCOMPARE(column(f.MSHFlexGrid2, 0), QStringList({"2026/1/1"}));
    QV_VERIFY_PROMPTS(p);
}

// There is no fixture, so the list has only its header and no cell to click. Emitting Click
// directly raises "无相关纪录" and leaves the lower grid untouched and blank.
void TestFrmshoukuanfind::clickOnAnEmptyList()
{
    TestDb db;
    ScriptedPrompt p;
    CollectionQuery f;
    f.show();
    QVERIFY(QTest::qWaitForWindowExposed(&f));
    QCOMPARE(f.MSHFlexGrid1->Rows(), 1);
    p.expectMessage("无相关纪录", vbExclamation, QString(""));
    emit f.MSHFlexGrid1->Click();
    QV_VERIFY_PROMPTS(p);
    QCOMPARE(f.MSHFlexGrid2->Rows(), 1);
    QCOMPARE(f.MSHFlexGrid2->TextMatrix(0, 0), QString());
}

void TestFrmshoukuanfind::printTheList()
{
    TestDb db;
    fixture();
    ScriptedPrompt p;
    CollectionQuery f;
    // One expectPrint is queued for each page the click is meant to send.
    p.expectPrint();
    f.cmdprint->click();
    QV_VERIFY_PROMPTS(p);
    QCOMPARE(p.printed().size(), 1);
    const QImage page = p.printed().at(0);
    // A title, the header row and four rows of 21 pixels, the eight columns 86 pixels wide.
    QCOMPARE(page.width(), 8 * 86 + 48);
    QCOMPARE(page.height(), 24 + 40 + 5 * 21 + 24);

    // A long list goes onto several pages; an empty list prints nothing.
    for (int i = 5; i <= 100; ++i)
        CurrentDb().ExeSql("insert into 收款登记 values (?, 1, '01010101', '2026-09-01', 1, '现金', 'a', 'b')",
                           QString("SK%1").arg(i, 5, 10, QChar('0')));
    f.Option1->setChecked(false);
    f.Option4->setChecked(true);
    f.DTPicker1->setDate(QDate(2026, 1, 1));
    f.DTPicker2->setDate(QDate(2026, 12, 31));
    // The date criterion for the whole of 2026 matches all 100 rows, so the grid has 101 rows
    // including the header.
    f.cmdfind->click();
    QCOMPARE(f.MSHFlexGrid1->Rows(), 101);
    // listPages builds the page images from the grid alone. Three pages for 100 rows, and the last
    // printed image equals pages[2], ties cmdprint to this pagination.
    const QVector<QImage> pages = CollectionQuery::listPages(*f.MSHFlexGrid1, "收款情况查询");
    QCOMPARE(pages.size(), 3);
    p.expectPrint();
    p.expectPrint();
    p.expectPrint();
    f.cmdprint->click();
    QV_VERIFY_PROMPTS(p);
    QCOMPARE(p.printed().size(), 4);
    QCOMPARE(p.printed().at(3), pages.at(2));

    // A 2030 range matches nothing. Printing the empty list then only raises "无相关纪录", and the
    // count of printed pages stays at 4.
    f.DTPicker1->setDate(QDate(2030, 1, 1));
    f.DTPicker2->setDate(QDate(2030, 1, 1));
    f.cmdfind->click();
    p.expectMessage("无相关纪录", vbExclamation, QString(""));
    f.cmdprint->click();
    QV_VERIFY_PROMPTS(p);
    QCOMPARE(p.printed().size(), 4);
}

void TestFrmshoukuanfind::recordedCollectionSeenByTheQueries()
{
    // The fixed today makes the saved collection date 2026-12-05, which the list shows as
    // 2026/12/5.
    TestDb db(true);
    ScriptedPrompt p;
    p.setToday(QDate(2026, 12, 5));
    QString number;
    {
        // Each screen lives in its own block, so it is destroyed before the next one opens and
        // reads the table again.
        CollectionRegistration receipt;
        receipt.txtloupannum->setText("01020302");
        receipt.Combo2->setEditText("支票");
        receipt.txtprice->setText("7777.77");
        receipt.txtskr->setText("周倩");
        receipt.txtjkr->setText("张伟");
        p.expectMessage("保存成功！", vbExclamation, QString(""));
        receipt.cmdsave->click();
        QV_VERIFY_PROMPTS(p);
        number = receipt.shownCollection();
        QVERIFY(!number.isEmpty());
    }

    {
        CollectionQuery f;
        f.show();
        QVERIFY(QTest::qWaitForWindowExposed(&f));
        // indexOf returns -1 when the number is missing, which gives row 0 and fails the next
        // check. Otherwise + 1 skips the header.
        const int row = int(column(f.MSHFlexGrid1, 0).indexOf(number)) + 1;
        QVERIFY(row >= 1);
        QCOMPARE(rowTexts(f.MSHFlexGrid1, row),
                 QStringList({number, "3", "01020302", "2026/12/5", "7777.77", "支票", "周倩", "张伟"}));
        clickRow(f.MSHFlexGrid1, row);
        // The lower grid shows the header plus one row for each plan row of contract 3, the
        // contract of unit 01020302, counted straight from the table.
        auto plan = CurrentDb().OpenRecordset("select * from 预计付款 where Add_pactid = 3");
        QVERIFY(plan->RecordCount() > 0);
        QCOMPARE(f.MSHFlexGrid2->Rows(), plan->RecordCount() + 1);
    }

    {
        ContractQuery contracts;
        contracts.show();
        QVERIFY(QTest::qWaitForWindowExposed(&contracts));
        contracts.Option2->setChecked(true);
        contracts.txtloupannum->setText("01020302");
        contracts.cmdfind->click();
        // Header plus the single contract of unit 01020302. Its collections grid must include the
        // date and amount just saved.
        QCOMPARE(contracts.gridhetong->Rows(), 2);
        clickRow(contracts.gridhetong, 1);
        QVERIFY(column(contracts.gridshiji, 0).contains("2026/12/5"));
        QVERIFY(column(contracts.gridshiji, 1).contains("7777.77"));
    }

    // Deleted on the receipt screen, it is gone from the collection query.
    {
        CollectionRegistration receipt;
        // Picks the number the way choose() does in the registration tests. textActivated is what
        // makes the screen load the collection before cmddel.
        const int at = receipt.Combo1->findText(number);
        QVERIFY(at >= 0);
        receipt.Combo1->setCurrentIndex(at);
        emit receipt.Combo1->textActivated(number);
        // Answering Yes confirms the deletion. The success box carries the title "OK".
        p.expectMessage("确定要删除吗？", vbYesNo, QString(""), vbYes);
        p.expectMessage("删除成功！", vbExclamation, QString("OK"));
        receipt.cmddel->click();
        QV_VERIFY_PROMPTS(p);
    }
    {
        ContractQuery contracts;
        contracts.show();
        QVERIFY(QTest::qWaitForWindowExposed(&contracts));
        contracts.Option2->setChecked(true);
        contracts.txtloupannum->setText("01020302");
        contracts.cmdfind->click();
        clickRow(contracts.gridhetong, 1);
        QVERIFY(!column(contracts.gridshiji, 1).contains("7777.77"));
    }
    // A fresh query no longer lists the number, and searching for it by receipt number leaves only
    // the header row.
    CollectionQuery f;
    QVERIFY(!column(f.MSHFlexGrid1, 0).contains(number));
    f.Option1->setChecked(true);
    f.txtnum->setText(number);
    f.cmdfind->click();
    QCOMPARE(f.MSHFlexGrid1->Rows(), 1);
    QV_VERIFY_PROMPTS(p);
}

QTEST_MAIN(TestFrmshoukuanfind)
#include "test_collectionquery.moc"
