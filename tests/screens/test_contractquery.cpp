// The contract query: the list on opening, the four criteria, and the plan and collections of a
// clicked contract.
#include <QtTest>
#include <QDateEdit>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include "core/db/currentdb.h"
#include "core/flexgrid.h"
#include "screens/sales/contractquery.h"
#include "support/scriptedprompt.h"
#include "support/testdb.h"

using namespace qv;
using namespace qv::test;

namespace {

// Grid rows count the header as row 0, so grid row r is model row r - 1. Unlike the copy in the
// collection query tests, this one does not show the grid first.
void clickRow(FlexGrid* g, int row)
{
    const QModelIndex idx = g->gridModel().index(row - 1, 0);
    g->scrollTo(idx);
    QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, g->visualRect(idx).center());
}

// Collects column c below the header. A grid with only its header gives an empty list.
QStringList column(FlexGrid* g, int c)
{
    QStringList out;
    for (int r = 1; r < g->Rows(); ++r) out << g->TextMatrix(r, c);
    return out;
}

// Fills the 合同 columns by position: buyer and unit as given, salesman S001 and price 5000 fixed,
// mode 贷款. signedOn fills both date columns, the last of which the list shows as the contract date
// and the date criterion uses.
void insertContract(int id, const QString& unit, const QString& buyer, const QString& signedOn)
{
    CurrentDb().ExeSql("insert into 合同 values (?, ?, ?, 'S001', 5000, null, 0, null, null, null, null, '贷款', null, "
                       "?, ?, null)",
                       id, unit, buyer, signedOn, signedOn);
}

}  // namespace

class TestContractQuery : public QObject {
    Q_OBJECT
private slots:
    void opening_listsAllContracts();
    void query_criteria_data();
    void query_criteria();
    void query_noCriterionClearsGrid();
    void click_showsPlanAndCollectionsOfTheUnit();
    void click_unitSoldAgainShowsEarlierCollections();
    void click_contractWithoutPlan();
    void click_emptyListReportsNoRecord();
};

// The seeded database holds four contracts: 5 rows with the header, 15 columns, the first one
// fixed.
void TestContractQuery::opening_listsAllContracts()
{
    TestDb db(true);
    ScriptedPrompt p;
    ContractQuery f;
    QCOMPARE(f.windowTitle(), QString("合同查询"));
    FlexGrid* g = f.gridhetong;
    QCOMPARE(g->Rows(), 5);
    QCOMPARE(g->Cols(), 15);
    QCOMPARE(g->FixedCols(), 1);
    QCOMPARE(g->TextMatrix(0, 0), QString("合同编号"));
    QCOMPARE(g->TextMatrix(0, 10), QString("地下室价格"));
    QCOMPARE(g->TextMatrix(0, 14), QString("合同日期"));
    QCOMPARE(column(g, 0), QStringList({"1", "2", "3", "4"}));
    // Contract 3: rate 2.5 ... contract 2: no rate, a parking space and a bank.
    const QStringList row2 = {"2", "01010201", "110108197300001038", "S002", "4580", "", "0", "P-018",
                              "80000", "", "", "贷款", "中国建设银行", "2026/8/29", "2026/9/8"};
    for (int c = 0; c < 15; ++c) QCOMPARE(g->TextMatrix(2, c), row2[c]);
    QCOMPARE(g->TextMatrix(3, 5), QString("2.5"));
    QCOMPARE(g->TextMatrix(1, 6), QString("3000"));
    // Both payment grids keep only their header row until a contract is clicked.
    QCOMPARE(f.gridyuding->Rows(), 1);
    QCOMPARE(f.gridshiji->Rows(), 1);
    // No criterion is preselected on opening.
    QVERIFY(!f.Option1->isChecked() && !f.Option2->isChecked() && !f.Option3->isChecked() && !f.Option4->isChecked());
    QV_VERIFY_PROMPTS(p);
}

void TestContractQuery::query_criteria_data()
{
    QTest::addColumn<int>("option");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QDate>("from");
    QTest::addColumn<QDate>("to");
    QTest::addColumn<QStringList>("found");
    const QDate none;
    QTest::newRow("number") << 1 << "3" << none << none << QStringList{"3"};
    // The number is read from its leading digits after skipping blanks, so " 3 号" finds 3. Text
    // that does not start with a digit reads as 0 and finds the contract 0 that query_criteria
    // inserts.
    QTest::newRow("number with blanks and tail") << 1 << " 3 号" << none << none << QStringList{"3"};
    QTest::newRow("number not beginning with a digit is 0") << 1 << "合同3" << none << none << QStringList{"0"};
    QTest::newRow("number not stored") << 1 << "99" << none << none << QStringList{};
    QTest::newRow("unit") << 2 << "01020302" << none << none << QStringList{"3"};
    // Unit and buyer are compared as typed, so a trailing or leading blank matches nothing.
    QTest::newRow("unit is not trimmed") << 2 << "01020302 " << none << none << QStringList{};
    // A quote in the unit is matched literally and finds contract 7.
    QTest::newRow("unit with a quote") << 2 << "O'Neil" << none << none << QStringList{"7"};
    QTest::newRow("buyer") << 3 << "110108197000001001" << none << none << QStringList{"1"};
    QTest::newRow("buyer is not trimmed") << 3 << " 110108197000001001" << none << none << QStringList{};
    // Both ends count: 2026-09-08 and 2026-09-15 are in the range.
    QTest::newRow("dates, both ends included") << 4 << "" << QDate(2026, 9, 8) << QDate(2026, 9, 15)
                                               << QStringList{"2", "3"};
    QTest::newRow("dates, one day") << 4 << "" << QDate(2026, 9, 22) << QDate(2026, 9, 22) << QStringList{"4"};
    // A reversed range is not swapped and finds nothing.
    QTest::newRow("dates, reversed") << 4 << "" << QDate(2026, 9, 22) << QDate(2026, 9, 1) << QStringList{};
}

void TestContractQuery::query_criteria()
{
    QFETCH(int, option);
    QFETCH(QString, value);
    QFETCH(QDate, from);
    QFETCH(QDate, to);
    QFETCH(QStringList, found);
    TestDb db(true);
    // Contracts 0 and 7 carry 2025 dates, which fall outside every date range in the table.
    insertContract(0, "09090909", "x", "2025-01-01");
    insertContract(7, "O'Neil", "y", "2025-02-01");
    ScriptedPrompt p;
    ContractQuery f;
    QRadioButton* options[] = {f.Option1, f.Option2, f.Option3, f.Option4};
    QLineEdit* boxes[] = {f.txtnum, f.txtloupannum, f.txtID};
    // Texts in the other boxes do not matter: only the chosen criterion counts.
    for (QLineEdit* b : boxes) b->setText("1");
    options[option - 1]->setChecked(true);
    // Options 1 to 3 have a text box; option 4 sets the two date pickers instead.
    if (option < 4) boxes[option - 1]->setText(value);
    else {
        f.DTPicker1->setDate(from);
        f.DTPicker2->setDate(to);
    }
    QTest::mouseClick(f.cmdfind, Qt::LeftButton);
    QV_VERIFY_PROMPTS(p);
    QCOMPARE(f.gridhetong->Rows(), found.size() + 1);
    QCOMPARE(column(f.gridhetong, 0), found);
    // The header row remains even when nothing is found.
    QCOMPARE(f.gridhetong->TextMatrix(0, 1), QString("楼盘编号"));
}

void TestContractQuery::query_noCriterionClearsGrid()
{
    TestDb db(true);
    ScriptedPrompt p;
    ContractQuery f;
    // Clicking contract 2 first fills its plan grid with a header plus three rows, so the last
    // checks can see the grid untouched.
    clickRow(f.gridhetong, 2);
    QCOMPARE(f.gridyuding->Rows(), 4);
    QTest::mouseClick(f.cmdfind, Qt::LeftButton);
    QV_VERIFY_PROMPTS(p);
    // With no criterion, Find keeps the row count of 5 but blanks every cell of the list, header
    // included.
    QCOMPARE(f.gridhetong->Rows(), 5);
    QCOMPARE(f.gridhetong->TextMatrix(0, 0), QString());
    QCOMPARE(f.gridhetong->TextMatrix(2, 1), QString());
    // A query leaves the payment grids showing the last clicked contract.
    QCOMPARE(f.gridyuding->Rows(), 4);
    QCOMPARE(f.gridyuding->TextMatrix(1, 2), QString("是"));
}

void TestContractQuery::click_showsPlanAndCollectionsOfTheUnit()
{
    TestDb db(true);
    ScriptedPrompt p;
    ContractQuery f;
    f.show();
    QVERIFY(QTest::qWaitForWindowExposed(&f));
    // Row 3 is contract 3. The click stores its number and unit in SelectedContract and
    // SelectedUnit, then fills the three-column plan grid and the two-column collections grid.
    clickRow(f.gridhetong, 3);
    QV_VERIFY_PROMPTS(p);
    QCOMPARE(f.SelectedContract, QString("3"));
    QCOMPARE(f.SelectedUnit, QString("01020302"));
    FlexGrid* plan = f.gridyuding;
    QCOMPARE(plan->Cols(), 3);
    QCOMPARE(plan->TextMatrix(0, 0), QString("付款日期"));
    QCOMPARE(plan->TextMatrix(0, 1), QString("付款金额"));
    QCOMPARE(plan->TextMatrix(0, 2), QString("是否已付款"));
    QCOMPARE(column(plan, 0), QStringList({"2026/9/15", "2026/12/15", "2027/3/15"}));
    QCOMPARE(column(plan, 1), QStringList({"120000", "125000", "130000"}));
    QCOMPARE(column(plan, 2), QStringList({"是", "否", "否"}));
    FlexGrid* got = f.gridshiji;
    QCOMPARE(got->Cols(), 2);
    QCOMPARE(got->TextMatrix(0, 0), QString("付款日期"));
    QCOMPARE(got->TextMatrix(0, 1), QString("付款金额"));
    QCOMPARE(column(got, 0), QStringList({"2026/9/15"}));
    QCOMPARE(column(got, 1), QStringList({"120000"}));
    // Writes a screenshot to the temp directory; nothing checks it.
    f.grab().save(QDir::temp().filePath("frmhetongfind.png"));
}

void TestContractQuery::click_unitSoldAgainShowsEarlierCollections()
{
    TestDb db(true);
    // Contract 2 is voided and its unit sold again as contract 5, which has a collection of its own.
    CurrentDb().ExeSql("delete from 合同 where Pct_ID = 2");
    CurrentDb().ExeSql("delete from 预计付款 where Add_pactid = 2");
    insertContract(5, "01010201", "110108197600001075", "2026-12-01");
    CurrentDb().ExeSql("insert into 预计付款 values (5, '2026-12-01', 99.5, '否')");
    CurrentDb().ExeSql("insert into 收款登记 values ('SK09001', 5, '01010201', '2026-12-02', 99.5, '现金', '周倩', '张伟')");
    CurrentDb().ExeSql("insert into 收款登记 values ('SK09002', 5, '01010202', '2026-12-03', 7, '现金', '周倩', '张伟')");
    ScriptedPrompt p;
    ContractQuery f;
    f.show();
    QVERIFY(QTest::qWaitForWindowExposed(&f));
    // Contract 2 is gone, and contract 5 is listed last in number order.
    QCOMPARE(column(f.gridhetong, 0), QStringList({"1", "3", "4", "5"}));
    clickRow(f.gridhetong, 4);
    QV_VERIFY_PROMPTS(p);
    QCOMPARE(column(f.gridyuding, 1), QStringList({"99.5"}));
    // The collections grid selects by the clicked contract's unit, not its contract. It holds the
    // seeded 2026/9/8 collection of voided contract 2 and SK09001, but not SK09002, which has
    // contract 5 but unit 01010202.
    QCOMPARE(column(f.gridshiji, 0), QStringList({"2026/9/8", "2026/12/2"}));
    QCOMPARE(column(f.gridshiji, 1), QStringList({"120000", "99.5"}));
}

void TestContractQuery::click_contractWithoutPlan()
{
    TestDb db(true);
    insertContract(6, "02020202", "z", "2026-12-01");
    ScriptedPrompt p;
    ContractQuery f;
    f.show();
    QVERIFY(QTest::qWaitForWindowExposed(&f));
    clickRow(f.gridhetong, 2);
    QCOMPARE(f.gridyuding->Rows(), 4);
    // Contract 6 has no plan. The click resets the plan grid from 4 rows to its header alone, and
    // the titles are kept.
    clickRow(f.gridhetong, 5);
    QV_VERIFY_PROMPTS(p);
    QCOMPARE(f.SelectedContract, QString("6"));
    QCOMPARE(f.gridyuding->Rows(), 1);
    QCOMPARE(f.gridyuding->TextMatrix(0, 2), QString("是否已付款"));
    QCOMPARE(f.gridshiji->Rows(), 1);
}

void TestContractQuery::click_emptyListReportsNoRecord()
{
    TestDb db(true);
    ScriptedPrompt p;
    ContractQuery f;
    f.show();
    QVERIFY(QTest::qWaitForWindowExposed(&f));
    f.Option1->setChecked(true);
    f.txtnum->setText("abc");   // contract 0, which does not exist
    QTest::mouseClick(f.cmdfind, Qt::LeftButton);
    QCOMPARE(f.gridhetong->Rows(), 1);
    p.expectMessage("无相关纪录", vbExclamation, QString());
    // The list holds only its header, so a click in the viewport hits no row and raises "无相关纪录".
    // The plan grid stays at its header.
    QTest::mouseClick(f.gridhetong->viewport(), Qt::LeftButton, {}, QPoint(20, 20));
    QV_VERIFY_PROMPTS(p);
    QCOMPARE(f.gridyuding->Rows(), 1);
}

QTEST_MAIN(TestContractQuery)
#include "test_contractquery.moc"
