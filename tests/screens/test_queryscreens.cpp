// The five query screens, driven through their widgets: what each criterion lists, the conversions of
// typed values, the failures and the grid left behind by each.
#include "core/db/currentdb.h"
#include "core/db/dberror.h"
#include "core/flexgrid.h"
#include "screens/customer/customerquery.h"
#include "screens/payment/feequery.h"
#include "screens/property/unitquery.h"
#include "screens/property/unittypequery.h"
#include "screens/sales/salespersonquery.h"
#include "support/scriptedprompt.h"
#include "support/testdb.h"
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QtTest>
#include <map>

using namespace qv;
using qv::test::ScriptedPrompt;
using qv::test::TestDb;

namespace {

// Column c without its heading. An emptied grid or a heading-only grid gives an empty list.
QStringList column(const FlexGrid* g, int c)
{
    QStringList out;
    for (int r = 1; r < g->Rows(); ++r) out << g->TextMatrix(r, c);
    return out;
}

// Every cell of row r; row 0 gives the column titles.
QStringList rowTexts(const FlexGrid* g, int r)
{
    QStringList out;
    for (int c = 0; c < g->Cols(); ++c) out << g->TextMatrix(r, c);
    return out;
}

// Checks headings too. A failed query or one with no option leaves no text at all in the grid, not
// just no data rows.
bool allTextsEmpty(const FlexGrid* g)
{
    for (int r = 0; r < g->Rows(); ++r)
        for (int c = 0; c < g->Cols(); ++c)
            if (!g->TextMatrix(r, c).isEmpty()) return false;
    return true;
}

// Six values: the fifth is left null and the sixth repeats the id. unitTypes_opening shows the
// repeated id in the picture column and fills the memo through Hst_memo.
void addUnitType(const QString& id, float build, float use, const QString& layout)
{
    CurrentDb().ExeSql("insert into 户型 values (?,?,?,?,?,?)", id, build, use, layout, QVariant(), id);
}

// The unit types the unit type query's criteria are tried on.
void addFourUnitTypes()
{
    // The areas sit around the bounds rows: 80.0 and 89.9 fall inside 80 to 90, and 90.2 just
    // above. B2 and C1 share a layout.
    addUnitType("A1", 89.9f, 70.3f, "二室二厅");
    addUnitType("B1", 80.0f, 66.0f, "一室二厅");
    addUnitType("B2", 90.2f, 71.0f, "三室二厅");
    addUnitType("C1", 126.4f, 101.8f, "三室二厅");
}

void addUnit(const QString& id, const QString& type, double price)
{
    CurrentDb().ExeSql("insert into 楼盘 values (?,?,?)", id, type, price);
}

void addStaff(const QString& id, const QString& name)
{
    // Ten columns. The birthday is the one most tests read back, formatted without zero padding.
    CurrentDb().ExeSql("insert into 售楼人员 values (?,?,?,?,?,?,?,?,?,?)", id, "ID" + id, name, QString("男"),
                       QDate(1980, 1, 1), QVariant(), QVariant(), QVariant(), QVariant(), QVariant());
}

void addContract(int id, const QString& unit, const QString& staff, double price)
{
    // Names its columns so the unlisted columns take their defaults. The buyer, discount, pay mode
    // and both dates are the same for every contract.
    CurrentDb().ExeSql("insert into 合同 (Pct_ID, Pct_houseID, pct_buyerid, Pct_salesID, Pct_price, Pct_cashdiscount,"
                       " Pct_paymode, Pct_presigndate, Pct_pactdate) values (?,?,?,?,?,?,?,?,?)",
                       id, unit, QString("B1"), staff, price, 0.0, QString("贷款"), QDate(2026, 1, 1),
                       QDate(2026, 1, 2));
}

void addFee(int id, const QString& unit, const QDate& date, const QVariantList& amounts, const QVariant& payer)
{
    // Eleven placeholders: id, unit and date, then the six amounts, then a fixed collector and the
    // payer, which may be null.
    QVariantList row{id, unit, date};
    row += amounts;
    row << QString("周倩") << payer;
    CurrentDb().ExeSql("insert into 收费 values (?,?,?,?,?,?,?,?,?,?,?)", row);
}

void addCustomer(const QString& id, const QString& name, const QVariant& handset, const QVariant& car)
{
    // Twelve columns, with the mobile number fifth and the car plate ninth. Either may be a null
    // QVariant or an empty string, which customers_find tells apart.
    CurrentDb().ExeSql("insert into 客户资料 values (?,?,?,?,?,?,?,?,?,?,?,?)", id, name, QString("女"), QVariant(),
                       handset, QVariant(), QDate(1990, 5, 6), QVariant(), car, QVariant(), QVariant(), QVariant());
}

// What the per-contract walk reports when it reads the area of a unit type that is not there.
QString emptyRecordsetFailure()
{
    // Reads a field of a recordset with no rows to capture the database layer's own error text.
    // staff_missingUnitTypeStopsListing expects that exact message instead of a hard-coded one.
    RecordsetPtr rs = CurrentDb().OpenRecordset("select * from 户型 where 户型.Hst_ID = ?", QString("none"));
    try {
        rs->value(1);
    } catch (const DbError& e) {
        return e.description();
    }
    // Returned only if the read does not throw.
    return QString();
}

}  // namespace

class TestQueryScreens : public QObject {
    Q_OBJECT
private slots:
    void unitTypes_opening();
    void unitTypes_find_data();
    void unitTypes_find();
    void unitTypes_badBounds_data();
    void unitTypes_badBounds();
    void unitTypes_noOptionThenAll();
    void unitTypes_relisted_data();
    void unitTypes_relisted();

    void units_opening();
    void units_find_data();
    void units_find();
    void units_badPrice();

    void customers_find_data();
    void customers_find();
    void customers_noOption();

    void staff_figures();
    void staff_sameAsPerContractWalk();
    void staff_missingUnitTypeStopsListing();
    void staff_find_data();
    void staff_find();

    void fees_opening();
    void fees_find_data();
    void fees_find();
    void fees_badReceiptNumber_data();
    void fees_badReceiptNumber();
    void fees_totalOverflowEndsListing();
    void units_totalPriceOverflowEndsListing();
};

// ---- unit types ----

void TestQueryScreens::unitTypes_opening()
{
    TestDb db;
    ScriptedPrompt p;
    addUnitType("A1", 89.9f, 70.3f, "二室二厅");
    CurrentDb().ExeSql("update 户型 set Hst_memo = ? where Hst_ID = ?", QString("南北通透"), QString("A1"));
    UnitTypeQuery f;
    QCOMPARE(rowTexts(f.gridhuxing, 0),
             QStringList({"户型编号", "建筑面积", "套内面积", "分摊面积", "户型", "图片", "户型简介"}));
    // The shared area is worked out in double precision from the two stored singles.
    QCOMPARE(rowTexts(f.gridhuxing, 1),
             QStringList({"A1", "89.9", "70.3", "19.5999984741211", "二室二厅", "A1", "南北通透"}));
    // Five entries whatever the number of stored unit types (one here, two in
    // unitTypes_noOptionThenAll), and nothing chosen at first.
    QCOMPARE(f.Combo1->count(), 5);
    QCOMPARE(f.Combo1->currentText(), QString());
    QV_VERIFY_PROMPTS(p);
}

void TestQueryScreens::unitTypes_find_data()
{
    QTest::addColumn<int>("option");
    QTest::addColumn<QString>("a");
    QTest::addColumn<QString>("b");
    QTest::addColumn<QStringList>("found");
    // Number matching is exact, with no trimming. A quote in the text is matched literally and
    // finds nothing.
    QTest::newRow("number") << 1 << "B2" << "" << QStringList{"B2"};
    QTest::newRow("number as typed") << 1 << " B2" << "" << QStringList{};
    QTest::newRow("number quote") << 1 << "B2' or '1'='1" << "" << QStringList{};
    // 80.5 and 90.5 become 80 and 90 (half to even): 80 is in, 90.2 is out.
    QTest::newRow("bounds half even") << 2 << "80.5" << "90.5" << QStringList{"A1", "B1"};
    // 81.5 rounds to 82, which drops 80.0 and keeps 89.9.
    QTest::newRow("bounds 81.5") << 2 << "81.5" << "90.5" << QStringList{"A1"};
    // Bounds are not swapped, so a reversed range finds nothing.
    QTest::newRow("bounds reversed") << 2 << "100" << "80" << QStringList{};
    QTest::newRow("layout") << 3 << "三室二厅" << "" << QStringList{"B2", "C1"};
    // With no layout chosen, the query finds nothing rather than everything.
    QTest::newRow("layout none chosen") << 3 << "" << "" << QStringList{};
}

void TestQueryScreens::unitTypes_find()
{
    QFETCH(int, option);
    QFETCH(QString, a);
    QFETCH(QString, b);
    QFETCH(QStringList, found);
    TestDb db;
    ScriptedPrompt p;
    addFourUnitTypes();
    UnitTypeQuery f;
    if (option == 1) {
        f.Option1->setChecked(true);
        f.txthuxingnum->setText(a);
    } else if (option == 2) {
        f.Option2->setChecked(true);
        f.txtmianji1->setText(a);
        f.txtmianji2->setText(b);
    } else {
        f.Option3->setChecked(true);
        f.Combo1->setCurrentIndex(f.Combo1->findText(a));
    }
    f.cmdfind->click();
    QCOMPARE(column(f.gridhuxing, 0), found);
    // The headings survive every query, including those that find nothing.
    QCOMPARE(f.gridhuxing->TextMatrix(0, 3), QString("分摊面积"));
    QV_VERIFY_PROMPTS(p);
}

void TestQueryScreens::unitTypes_badBounds_data()
{
    QTest::addColumn<QString>("lower");
    QTest::addColumn<QString>("upper");
    QTest::addColumn<QString>("message");
    // Empty or non-numeric bounds fail as a type mismatch before any query runs.
    QTest::newRow("empty") << "" << "90" << "类型不匹配";
    QTest::newRow("letters") << "80" << "abc" << "类型不匹配";
    // 32767.5 rounds half to even to 32768, one past the 16-bit maximum of 32767, so it overflows.
    // −32769 is one below the minimum.
    QTest::newRow("beyond 16 bits") << "80" << "32767.5" << "溢出";
    QTest::newRow("below 16 bits") << "-32769" << "90" << "溢出";
}

void TestQueryScreens::unitTypes_badBounds()
{
    QFETCH(QString, lower);
    QFETCH(QString, upper);
    QFETCH(QString, message);
    TestDb db;
    ScriptedPrompt p;
    addUnitType("A1", 89.9f, 70.3f, "二室二厅");
    UnitTypeQuery f;
    // Scripted before the click that raises it.
    p.expectMessage(message, vbOKOnly, std::nullopt);
    f.Option2->setChecked(true);
    f.txtmianji1->setText(lower);
    f.txtmianji2->setText(upper);
    f.cmdfind->click();
    QVERIFY(allTextsEmpty(f.gridhuxing));
    QV_VERIFY_PROMPTS(p);
}

void TestQueryScreens::unitTypes_noOptionThenAll()
{
    TestDb db;
    ScriptedPrompt p;
    addUnitType("A1", 89.9f, 70.3f, "二室二厅");
    addUnitType("B1", 80.0f, 66.0f, "一室二厅");
    UnitTypeQuery f;
    // No option chosen: cmdfind empties the grid, headings included.
    f.cmdfind->click();
    QVERIFY(allTextsEmpty(f.gridhuxing));
    f.cmdall->click();
    // Pressed twice, yet each type is listed once and the combo keeps its five entries.
    f.cmdall->click();
    QCOMPARE(f.gridhuxing->TextMatrix(0, 0), QString("户型编号"));
    QCOMPARE(column(f.gridhuxing, 0), QStringList({"A1", "B1"}));
    QCOMPARE(f.Combo1->count(), 5);
    QV_VERIFY_PROMPTS(p);
}

void TestQueryScreens::unitTypes_relisted_data()
{
    QTest::addColumn<QString>("change");      // to the table before 所有 is pressed
    QTest::addColumn<bool>("findFirst");      // one unit type found by its number in between
    QTest::addColumn<QStringList>("listed");
    const QStringList all{"A1", "B1", "B2", "C1"};
    QTest::newRow("same rows") << "" << false << all;
    QTest::newRow("same rows after a criterion") << "" << true << all;
    QTest::newRow("one deleted") << "delete" << false << QStringList{"A1", "B2", "C1"};
    QTest::newRow("one deleted after a criterion") << "delete" << true << QStringList{"A1", "B2", "C1"};
    QTest::newRow("one added") << "add" << false << QStringList{"A1", "B1", "B2", "C1", "D1"};
}

// 所有 after the opening (or after a criterion) shows exactly what a fresh opening shows.
void TestQueryScreens::unitTypes_relisted()
{
    QFETCH(QString, change);
    QFETCH(bool, findFirst);
    QFETCH(QStringList, listed);
    TestDb db;
    ScriptedPrompt p;
    addFourUnitTypes();
    UnitTypeQuery f;
    if (findFirst) {
        f.Option1->setChecked(true);
        f.txthuxingnum->setText("B2");
        f.cmdfind->click();
        QCOMPARE(column(f.gridhuxing, 0), QStringList{"B2"});
    }
    // The table changes after the screen opened, so only the re-read done by cmdall can show it.
    if (change == "delete") CurrentDb().ExeSql("delete from 户型 where Hst_ID = ?", QString("B1"));
    if (change == "add") addUnitType("D1", 100.5f, 80.25f, "一室一厅");
    f.cmdall->click();
    QCOMPARE(column(f.gridhuxing, 0), listed);
    // A screen built after the change sets the standard, and the relisted grid must equal it cell
    // for cell.
    UnitTypeQuery fresh;
    QCOMPARE(f.gridhuxing->Rows(), fresh.gridhuxing->Rows());
    QCOMPARE(f.gridhuxing->Cols(), fresh.gridhuxing->Cols());
    for (int r = 0; r < fresh.gridhuxing->Rows(); ++r) QCOMPARE(rowTexts(f.gridhuxing, r), rowTexts(fresh.gridhuxing, r));
    QV_VERIFY_PROMPTS(p);
}

// ---- units ----

void TestQueryScreens::units_opening()
{
    TestDb db;
    ScriptedPrompt p;
    addUnitType("A1", 89.9f, 70.3f, "二室二厅");
    addUnitType("D1", 120.5f, 100.0f, "三室二厅");
    addUnit("01010101", "A1", 4350);
    addUnit("01010102", "D1", 4000);
    addUnit("01010103", "GONE", 4000);   // its unit type was deleted: the join leaves it out
    UnitQuery f;
    QCOMPARE(rowTexts(f.gridloupan, 0),
             QStringList({"楼盘编号", "建筑面积", "套内面积", "分摊面积", "户型", "单位报价", "楼盘报价"}));
    // Shared area in single precision; total price as a currency amount.
    QCOMPARE(rowTexts(f.gridloupan, 1), QStringList({"01010101", "89.9", "70.3", "19.6", "二室二厅", "4350", "391065"}));
    QCOMPARE(rowTexts(f.gridloupan, 2), QStringList({"01010102", "120.5", "100", "20.5", "三室二厅", "4000", "482000"}));
    QCOMPARE(f.gridloupan->Rows(), 3);
    // Unlike the unit type screen, this combo opens showing its placeholder text.
    QCOMPARE(f.Combo1->currentText(), QString("选择户型"));
    QCOMPARE(f.Combo1->count(), 5);
    QV_VERIFY_PROMPTS(p);
}

void TestQueryScreens::units_find_data()
{
    QTest::addColumn<QString>("option");
    QTest::addColumn<QString>("a");
    QTest::addColumn<QString>("b");
    QTest::addColumn<QStringList>("found");
    const QStringList building01{"01010301", "01020302"};
    QTest::newRow("number") << "num" << "01010301" << "" << QStringList{"01010301"};
    // Unit numbers are matched exactly; a trailing blank finds nothing.
    QTest::newRow("number untrimmed") << "num" << "01010301 " << "" << QStringList{};
    // The building criterion matches the start of the unit number. "1" takes units beginning with
    // 1 but not those beginning with 01.
    QTest::newRow("building 1") << "louhao" << "1" << "" << QStringList{"10010501", "11020302"};
    QTest::newRow("building 01") << "louhao" << "01" << "" << building01;
    // Blanks around the building text are dropped.
    QTest::newRow("building blanks") << "louhao" << "  01 " << "" << building01;
    // % and _ are compared as plain characters, not as patterns: "%" finds the unit that begins
    // with it, and "0_" finds none.
    QTest::newRow("building typed %") << "louhao" << "%" << "" << QStringList{"%1010101"};
    QTest::newRow("building typed _") << "louhao" << "0_" << "" << QStringList{};
    // The floor is the two characters after the building and unit-group digits. Each unit with 03
    // there matches, and a single "3" matches none.
    QTest::newRow("floor 03") << "louceng" << "03" << "" << QStringList{"01010301", "01020302", "11020302"};
    QTest::newRow("floor one character") << "louceng" << "3" << "" << QStringList{};
    QTest::newRow("floor typed _") << "louceng" << "0_" << "" << QStringList{};
    // Both bounds are inclusive: 3000 and 3500 are in, while 2999.99 and 3500.0001 are out. Blanks
    // around a bound are accepted.
    QTest::newRow("price range") << "pri" << "3000" << " 3500 " << QStringList{"01010301", "01020302", "10010501"};
    // Decimals in a price bound are kept, so 3000.01 drops the 3000 unit.
    QTest::newRow("price decimals") << "pri" << "3000.01" << "3500" << QStringList{"01020302", "10010501"};
    // Text typed into the combo matches the layout of each unit's type, so both units of type B1
    // match.
    QTest::newRow("layout typed") << "huxing" << "三室二厅" << "" << QStringList{"11020302", "%1010101"};
    // Leaving the placeholder in place finds nothing.
    QTest::newRow("layout untouched") << "huxing" << "" << "" << QStringList{};
}

void TestQueryScreens::units_find()
{
    QFETCH(QString, option);
    QFETCH(QString, a);
    QFETCH(QString, b);
    QFETCH(QStringList, found);
    TestDb db;
    ScriptedPrompt p;
    addUnitType("A1", 89.9f, 70.3f, "二室二厅");
    addUnitType("B1", 126.4f, 101.8f, "三室二厅");
    addUnit("01010301", "A1", 3000);
    addUnit("01020302", "A1", 3200.5);
    addUnit("10010501", "A1", 3500);
    addUnit("11020302", "B1", 3500.0001);
    addUnit("%1010101", "B1", 2999.99);
    UnitQuery f;
    if (option == "num") { f.Optionnum->setChecked(true); f.txtnum->setText(a); }
    if (option == "louhao") { f.Optionlouhao->setChecked(true); f.txtlouhao->setText(a); }
    if (option == "louceng") { f.Optionlouceng->setChecked(true); f.txtlouceng->setText(a); }
    if (option == "pri") { f.Optionpri->setChecked(true); f.txtpri1->setText(a); f.txtpri2->setText(b); }
    if (option == "huxing") {
        f.Optionhuxing->setChecked(true);
        if (!a.isEmpty()) f.Combo1->setEditText(a);   // else it still shows "选择户型"
    }
    f.cmdfind->click();
    QStringList listed = column(f.gridloupan, 0);
    // Sorted on both sides because the listing order is not part of these expectations.
    listed.sort();
    found.sort();
    QCOMPARE(listed, found);
    QCOMPARE(f.gridloupan->TextMatrix(0, 6), QString("楼盘报价"));
    QV_VERIFY_PROMPTS(p);
}

void TestQueryScreens::units_badPrice()
{
    TestDb db;
    ScriptedPrompt p;
    addUnitType("A1", 89.9f, 70.3f, "二室二厅");
    addUnit("01010301", "A1", 3000);
    UnitQuery f;
    // A missing upper price bound fails as a type mismatch and leaves the grid blank.
    p.expectMessage("类型不匹配", vbOKOnly, std::nullopt);
    f.Optionpri->setChecked(true);
    f.txtpri1->setText("3000");
    f.cmdfind->click();   // empty upper bound
    QVERIFY(allTextsEmpty(f.gridloupan));
    QV_VERIFY_PROMPTS(p);
}

// ---- customers ----

void TestQueryScreens::customers_find_data()
{
    QTest::addColumn<QString>("option");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("found");
    QTest::newRow("id") << "id" << "110108199001010011" << QStringList{"110108199001010011"};
    QTest::newRow("name") << "name" << "张伟" << QStringList{"110108199001010011", "110108199001010033"};
    // Names are matched exactly; a trailing blank finds nothing.
    QTest::newRow("name trailing blank") << "name" << "张伟 " << QStringList{};
    QTest::newRow("mobile") << "cell" << "13900000001" << QStringList{"110108199001010011"};
    // An empty text finds the empty mobile number, never the null one.
    QTest::newRow("mobile empty") << "cell" << "" << QStringList{"110108199001010022"};
    QTest::newRow("car") << "car" << "京A12345" << QStringList{"110108199001010033"};
    // The quote is compared literally and finds nothing.
    QTest::newRow("car quote") << "car" << "x' or 'a'='a" << QStringList{};
}

void TestQueryScreens::customers_find()
{
    QFETCH(QString, option);
    QFETCH(QString, text);
    QFETCH(QStringList, found);
    TestDb db;
    ScriptedPrompt p;
    addCustomer("110108199001010011", "张伟", QString("13900000001"), QVariant());
    addCustomer("110108199001010022", "李娜", QString(""), QVariant());
    addCustomer("110108199001010033", "张伟", QVariant(), QString("京A12345"));
    CustomerQuery f;
    // Heading plus three customers. The birthday column shows unpadded year/month/day.
    QCOMPARE(f.gridkehu->Rows(), 4);
    QCOMPARE(f.gridkehu->TextMatrix(0, 11), QString("备注"));
    QCOMPARE(f.gridkehu->TextMatrix(1, 6), QString("1990/5/6"));
    QRadioButton* opt = option == "id" ? f.OptionID : option == "name" ? f.Optionname
                      : option == "cell" ? f.Optioncell : f.Optioncar;
    QLineEdit* box = option == "id" ? f.txtID : option == "name" ? f.txtname : option == "cell" ? f.txtcell : f.txtcard;
    opt->setChecked(true);
    box->setText(text);
    // A second press from the first result's state lists the same rows and keeps the headings.
    for (int twice = 0; twice < 2; ++twice) {
        f.Command1->click();
        QCOMPARE(column(f.gridkehu, 0), found);
        QCOMPARE(f.gridkehu->TextMatrix(0, 0), QString("身份证号"));
    }
    QV_VERIFY_PROMPTS(p);
}

void TestQueryScreens::customers_noOption()
{
    TestDb db(true);
    ScriptedPrompt p;
    CustomerQuery f;
    QVERIFY(f.gridkehu->Rows() > 1);
    f.txtname->setText("张伟");
    // Text typed without choosing an option finds nothing and blanks the grid.
    f.Command1->click();
    QVERIFY(allTextsEmpty(f.gridkehu));
    QV_VERIFY_PROMPTS(p);
}

// ---- sales staff ----

void TestQueryScreens::staff_figures()
{
    TestDb db;
    ScriptedPrompt p;
    addUnitType("T100", 100.0f, 80.0f, "三室二厅");
    addUnitType("T80", 80.0f, 60.0f, "二室二厅");
    addUnit("01010101", "T100", 5000);
    addUnit("01010102", "T100", 5000);
    addUnit("01010103", "T80", 4500);
    addStaff("S001", "赵敏");
    addStaff("S002", "孙立");
    addStaff("S003", "周倩");
    addContract(1, "01010101", "S001", 5000);
    addContract(2, "01010102", "S001", 5000);
    addContract(3, "01010103", "S001", 4500);
    // A contract whose unit is gone counts, but has no amount.
    addContract(4, "09090909", "S003", 4500);
    SalespersonQuery f;
    // The count and the amount are added after the ten staff columns.
    QCOMPARE(f.MSHFlexGrid1->Cols(), 12);
    QCOMPARE(f.MSHFlexGrid1->TextMatrix(0, 10), QString("合同数量"));
    QCOMPARE(f.MSHFlexGrid1->TextMatrix(0, 11), QString("合同金额"));
    QCOMPARE(column(f.MSHFlexGrid1, 0), QStringList({"S001", "S002", "S003"}));
    // S002 has no contract. S003's one contract points at a missing unit but is still counted.
    QCOMPARE(column(f.MSHFlexGrid1, 10), QStringList({"3", "0", "1"}));
    // 5000 × 100 + 5000 × 100 + 4500 × 80 = 1360000. S003's contract has no unit, so it adds
    // nothing.
    QCOMPARE(column(f.MSHFlexGrid1, 11), QStringList({"1360000", "0", "0"}));
    QCOMPARE(f.MSHFlexGrid1->TextMatrix(1, 4), QString("1980/1/1"));
    QV_VERIFY_PROMPTS(p);
}

// The figures the screen shows are those of the old walk: per salesperson the number of contracts, and
// per contract with an existing unit its price times the building area of the unit's type, in double.
void TestQueryScreens::staff_sameAsPerContractWalk()
{
    TestDb db;
    ScriptedPrompt p;
    const float areas[] = {89.9f, 126.4f, 68.5f, 168.0f};
    for (int t = 0; t < 4; ++t) addUnitType(QString("T%1").arg(t), areas[t], areas[t] - 15, "二室二厅");
    for (int s = 0; s < 5; ++s) addStaff(QString("S%1").arg(s), QString("员工%1").arg(s));
    for (int u = 0; u < 40; ++u) addUnit(QString("0101%1").arg(u, 4, 10, QChar('0')), QString("T%1").arg(u % 4), 4200.5 + u * 37.25);
    int id = 1;
    for (int u = 0; u < 40; ++u) {
        // Every fifth unit stays unsold. Staff S0 to S3 get the sold units in turn (u % 4), and S4
        // gets none.
        if (u % 5 == 4) continue;   // unsold
        addContract(id++, QString("0101%1").arg(u, 4, 10, QChar('0')), QString("S%1").arg(u % 4), 3999.75 + u * 11.1);
    }
    addContract(id++, "77777777", "S1", 5000);   // unit gone

    SalespersonQuery f;
    for (int r = 1; r < f.MSHFlexGrid1->Rows(); ++r) {
        const QString staff = f.MSHFlexGrid1->TextMatrix(r, 0);
        // The count takes every contract of the salesperson, including the one whose unit is gone.
        RecordsetPtr count = CurrentDb().OpenRecordset("select * from 合同 where 合同.Pct_salesID = ?", staff);
        RecordsetPtr walk = CurrentDb().OpenRecordset(
            "select * from 合同,楼盘 where 合同.Pct_salesID = ? and 合同.Pct_houseID = 楼盘.hos_id", staff);
        double sum = 0;
        for (; !walk->Eof(); walk->MoveNext()) {
            const double price = walk->value(4).toDouble();
            RecordsetPtr type = CurrentDb().OpenRecordset("select * from 户型 where 户型.Hst_ID = ?", walk->value(17));
            // The float area is widened to double before multiplying, as the screen does.
            sum += type->value(1).toDouble() * price;
        }
        QCOMPARE(f.MSHFlexGrid1->TextMatrix(r, 10), QString::number(count->RecordCount()));
        QCOMPARE(f.MSHFlexGrid1->TextMatrix(r, 11), doubleText(sum));
    }
    // One heading row plus the five staff, including S4 with no contracts.
    QCOMPARE(f.MSHFlexGrid1->Rows(), 6);
    QV_VERIFY_PROMPTS(p);
}

void TestQueryScreens::staff_missingUnitTypeStopsListing()
{
    TestDb db;
    ScriptedPrompt p;
    addUnitType("T100", 100.0f, 80.0f, "三室二厅");
    addUnit("01010101", "T100", 5000);
    addUnit("01010102", "GONE", 5000);
    addStaff("S001", "赵敏");
    addStaff("S002", "孙立");
    addStaff("S003", "周倩");
    addContract(1, "01010101", "S001", 5000);
    addContract(2, "01010101", "S002", 5000);
    // Contract 3's unit points at a unit type that does not exist, so reading its area fails
    // mid-listing.
    addContract(3, "01010102", "S002", 5000);
    addContract(4, "01010101", "S003", 5000);
    p.expectMessage(emptyRecordsetFailure(), vbOKOnly, std::nullopt);
    SalespersonQuery f;
    // The first salesperson is complete; the second has its count but no amount; the third is not filled.
    QCOMPARE(column(f.MSHFlexGrid1, 10), QStringList({"1", "2", ""}));
    // S001 has 5000 × 100 = 500000. S002's count of 2 is written before its amount fails.
    QCOMPARE(column(f.MSHFlexGrid1, 11), QStringList({"500000", "", ""}));
    QCOMPARE(column(f.MSHFlexGrid1, 0), QStringList({"S001", "S002", ""}));
    QV_VERIFY_PROMPTS(p);
}

void TestQueryScreens::staff_find_data()
{
    QTest::addColumn<int>("option");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("found");
    QTest::newRow("number") << 1 << "S002" << QStringList{"S002"};
    QTest::newRow("number trailing blank") << 1 << "S002 " << QStringList{};
    QTest::newRow("name") << 2 << "周倩" << QStringList{"S001", "S003"};
    QTest::newRow("name quote") << 2 << "' or ''='" << QStringList{};
    QTest::newRow("none") << 0 << "S002" << QStringList{};
}

void TestQueryScreens::staff_find()
{
    QFETCH(int, option);
    QFETCH(QString, text);
    QFETCH(QStringList, found);
    TestDb db;
    ScriptedPrompt p;
    addUnitType("T100", 100.0f, 80.0f, "三室二厅");
    addUnit("01010101", "T100", 5000);
    addStaff("S001", "周倩");
    addStaff("S002", "孙立");
    addStaff("S003", "周倩");
    addContract(1, "01010101", "S002", 5000);
    SalespersonQuery f;
    if (option == 1) f.Option1->setChecked(true);
    if (option == 2) f.Option2->setChecked(true);
    // Both boxes get the same text, so only the chosen option decides which box is used.
    f.txtnum->setText(text);
    f.txtname->setText(text);
    f.cmdfind->click();
    if (option == 0) {
        QVERIFY(allTextsEmpty(f.MSHFlexGrid1));
    } else {
        QCOMPARE(column(f.MSHFlexGrid1, 0), found);
        QCOMPARE(f.MSHFlexGrid1->TextMatrix(0, 0), QString("编号"));
        // S002's one contract: 5000 × 100 = 500000.
        if (found == QStringList{"S002"}) QCOMPARE(rowTexts(f.MSHFlexGrid1, 1).mid(10), QStringList({"1", "500000"}));
    }
    QV_VERIFY_PROMPTS(p);
}

// ---- fees ----

void TestQueryScreens::fees_opening()
{
    TestDb db;
    ScriptedPrompt p;
    // 0.1 + 0.2 and friends: the total is exact.
    addFee(1, "01010101", QDate(2026, 10, 8), {0.1, 0.2, 2600.0, 1500.35, 58.5, 2000.0}, QString("王建国"));
    addFee(2, "01010102", QDate(2026, 10, 9), {300.0, 218.0, 0.0, 0.0, 0.0, 0.0}, QVariant());
    FeeQuery f;
    QCOMPARE(rowTexts(f.MSHFlexGrid1, 0), QStringList({"收费编号", "楼盘编号", "交费时间", "有线电视", "电话调试", "煤气初装",
                                                        "公用设施", "其他费用", "押金", "收款人", "交款人", "合计"}));
    // A plain double sum of 0.1 and 0.2 is 0.30000000000000004. The listed total is exactly
    // 6159.15.
    QCOMPARE(rowTexts(f.MSHFlexGrid1, 1), QStringList({"1", "01010101", "2026/10/8", "0.1", "0.2", "2600", "1500.35",
                                                        "58.5", "2000", "周倩", "王建国", "6159.15"}));
    // A null payer shows as empty, and the total is 300 + 218 = 518.
    QCOMPARE(rowTexts(f.MSHFlexGrid1, 2).mid(9), QStringList({"周倩", "", "518"}));
    QCOMPARE(f.MSHFlexGrid1->colWidthTwips(11), 1500);
    QV_VERIFY_PROMPTS(p);
}

void TestQueryScreens::fees_find_data()
{
    QTest::addColumn<QString>("option");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QDate>("from");
    QTest::addColumn<QDate>("to");
    QTest::addColumn<QStringList>("found");
    const QDate d;
    // The receipt number is converted as a number: leading zeros and surrounding blanks are
    // dropped, and 42.5 rounds half to even to 42.
    QTest::newRow("number leading zeros") << "id" << "000042" << d << d << QStringList{"42"};
    QTest::newRow("number") << "id" << "42" << d << d << QStringList{"42"};
    QTest::newRow("number blanks") << "id" << " 42 " << d << d << QStringList{"42"};
    QTest::newRow("number half even") << "id" << "42.5" << d << d << QStringList{"42"};
    // Receipt numbers are not limited to 16 bits, unlike the unit type area bounds.
    QTest::newRow("receipt 32768") << "id" << "32768" << d << d << QStringList{"32768"};
    QTest::newRow("receipt beyond 16 bits") << "id" << "100000" << d << d << QStringList{"100000"};
    QTest::newRow("unit") << "unit" << "01010101" << d << d << QStringList{"42", "32768"};
    // Unit and payer texts are not trimmed, so a trailing blank finds nothing.
    QTest::newRow("unit untrimmed") << "unit" << "01010101 " << d << d << QStringList{};
    QTest::newRow("payer") << "payer" << "李秀英" << d << d << QStringList{"100000"};
    QTest::newRow("payer trailing blank") << "payer" << "李秀英 " << d << d << QStringList{};
    // Both end days count. A single-day range works, and a reversed range is not swapped.
    QTest::newRow("dates inclusive") << "date" << "" << QDate(2026, 10, 8) << QDate(2026, 10, 9)
                                     << QStringList{"42", "32768"};
    QTest::newRow("one day") << "date" << "" << QDate(2026, 11, 1) << QDate(2026, 11, 1) << QStringList{"100000"};
    QTest::newRow("dates reversed") << "date" << "" << QDate(2026, 10, 9) << QDate(2026, 10, 8) << QStringList{};
    QTest::newRow("no option") << "" << "42" << d << d << QStringList{};
}

void TestQueryScreens::fees_find()
{
    QFETCH(QString, option);
    QFETCH(QString, text);
    QFETCH(QDate, from);
    QFETCH(QDate, to);
    QFETCH(QStringList, found);
    TestDb db;
    ScriptedPrompt p;
    const QVariantList amounts{300.0, 218.0, 2600.0, 1500.0, 0.0, 2000.0};
    addFee(42, "01010101", QDate(2026, 10, 8), amounts, QString("王建国"));
    addFee(32768, "01010101", QDate(2026, 10, 9), amounts, QString("王建国"));
    addFee(100000, "01010102", QDate(2026, 11, 1), amounts, QString("李秀英"));
    FeeQuery f;
    QCOMPARE(f.DTPicker1->date(), QDate(2026, 12, 12));
    if (option == "id") { f.optionid->setChecked(true); f.txtshoufeinum->setText(text); }
    if (option == "unit") { f.optionloupan->setChecked(true); f.txtloupannum->setText(text); }
    if (option == "payer") { f.Optionjkr->setChecked(true); f.txtjkr->setText(text); }
    if (option == "date") { f.optionjkt->setChecked(true); f.DTPicker1->setDate(from); f.DTPicker2->setDate(to); }
    f.cmdfind->click();
    if (option.isEmpty()) {
        QVERIFY(allTextsEmpty(f.MSHFlexGrid1));
    } else {
        QCOMPARE(column(f.MSHFlexGrid1, 0), found);
        QCOMPARE(f.MSHFlexGrid1->TextMatrix(0, 11), QString("合计"));
        // Every fee here has the same amounts: 300 + 218 + 2600 + 1500 + 0 + 2000 = 6618.
        if (!found.isEmpty()) QCOMPARE(f.MSHFlexGrid1->TextMatrix(1, 11), QString("6618"));
    }
    QV_VERIFY_PROMPTS(p);
}

void TestQueryScreens::fees_badReceiptNumber_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("message");
    QTest::newRow("empty") << "" << "类型不匹配";
    QTest::newRow("letters") << "12a" << "类型不匹配";
    // One past the 32-bit maximum of 2147483647, so it overflows instead of mismatching.
    QTest::newRow("beyond 32 bits") << "2147483648" << "溢出";
}

void TestQueryScreens::fees_badReceiptNumber()
{
    QFETCH(QString, text);
    QFETCH(QString, message);
    TestDb db(true);
    ScriptedPrompt p;
    FeeQuery f;
    p.expectMessage(message, vbOKOnly, std::nullopt);
    f.optionid->setChecked(true);
    f.txtshoufeinum->setText(text);
    f.cmdfind->click();
    QVERIFY(allTextsEmpty(f.MSHFlexGrid1));
    QV_VERIFY_PROMPTS(p);
}

void TestQueryScreens::fees_totalOverflowEndsListing()
{
    // The second receipt's amounts add up beyond the currency range: the listing stops there, as
    // if the rows were written one by one; the failing row shows its stored fields only.
    TestDb db;
    ScriptedPrompt p;
    addFee(1, "01010101", QDate(2026, 10, 8), {1.0, 2.0, 0.0, 0.0, 0.0, 0.0}, QString("甲"));
    // Each amount fits a currency value, but their sum, 1.8e15, does not.
    addFee(2, "01010102", QDate(2026, 10, 9), {9e14, 9e14, 0.0, 0.0, 0.0, 0.0}, QString("乙"));
    addFee(3, "01010103", QDate(2026, 10, 10), {5.0, 0.0, 0.0, 0.0, 0.0, 0.0}, QString("丙"));
    // Scripted before the screen is built, because the opening listing raises it.
    p.expectMessage("溢出", vbOKOnly, std::nullopt);
    FeeQuery f;
    QV_VERIFY_PROMPTS(p);
    // The first receipt is complete: 1 + 2 = 3.
    QCOMPARE(f.MSHFlexGrid1->TextMatrix(1, 11), QString("3"));
    QCOMPARE(rowTexts(f.MSHFlexGrid1, 2).mid(0, 2), QStringList({"2", "01010102"}));
    // The payer, column 10, is already written when the total in column 11 fails.
    QCOMPARE(f.MSHFlexGrid1->TextMatrix(2, 10), QString("乙"));
    QVERIFY(f.MSHFlexGrid1->TextMatrix(2, 11).isEmpty());
    // The third receipt is never written.
    QVERIFY(rowTexts(f.MSHFlexGrid1, 3).join("").isEmpty());
}

// The unit's total price is computed: a row where it overflows ends the listing there (earlier rows
// complete, the failing row's cells before the column).
void TestQueryScreens::units_totalPriceOverflowEndsListing()
{
    TestDb db;
    ScriptedPrompt p;
    for (const char* t : {"A1", "B1", "C1"}) addUnitType(t, 89.9f, 70.3f, "二室二厅");
    addUnit("01010101", "A1", 3000);
    addUnit("01010102", "B1", 9e14);   // fits the column; times the area it does not fit a currency amount
    addUnit("01010103", "C1", 3000);
    p.expectMessage("溢出", vbOKOnly, std::nullopt);
    UnitQuery f;
    QV_VERIFY_PROMPTS(p);
    // 89.9 × 3000 = 269700.
    QCOMPARE(f.gridloupan->TextMatrix(1, 6), QString("269700"));
    QCOMPARE(rowTexts(f.gridloupan, 2).mid(0, 4), QStringList({"01010102", "89.9", "70.3", "19.6"}));
    QVERIFY(f.gridloupan->TextMatrix(2, 6).isEmpty());
    // The unit after the failing one is never written.
    QVERIFY(rowTexts(f.gridloupan, 3).join("").isEmpty());
}

QTEST_MAIN(TestQueryScreens)
#include "test_queryscreens.moc"
