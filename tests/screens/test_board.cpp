// The sales control board: the state of a unit from its contract, plan rows and hold; the board's
// layout of a building; its totals against the units it shows; holds and their refusals; signing
// and amending onto a held unit; the printed page. Runs on SQLite, and again on the test server.
#include <QtTest>
#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProcess>
#include <QPrinter>
#include <QPushButton>
#include <QStandardPaths>
#include <QTableWidget>

#include "core/access.h"
#include "core/appservices.h"
#include "core/db/currentdb.h"
#include "core/db/session.h"
#include "core/flexgrid.h"
#include "model/schema.h"
#include "screens/property/salesboard.h"
#include "screens/sales/contractregistration.h"
#include "services/board.h"
#include "services/holds.h"
#include "support/scriptedprompt.h"
#include "support/testdb.h"

using namespace qv;
using namespace qv::test;

namespace {

// The title the contract screen gives its refusals in these tests.
const QString kErr = QStringLiteral("出错啦！");
// Rows due on this date are not yet overdue; rows due the day before are.
const QDate kAsOf(2026, 12, 12);   // the scripted prompt's today

// Tests that put text into date or amount columns skip themselves when this is true.
bool onServer() { return TestDb::engine() == TestDb::Engine::PostgreSQL; }

// First column of each row as text, in the order the query returns them; empty when there are no
// rows.
QStringList column(const QString& sql, const QVariantList& params = {})
{
    QStringList out;
    auto rs = CurrentDb().OpenRecordset(sql, params);
    for (rs->MoveFirst(); !rs->Eof(); rs->MoveNext()) out << rs->text(0);
    return out;
}

// Positional insert, so the values follow the table's column order; the third is 0.8 of the area,
// e.g. 100 gives 80.
void addUnitType(const QString& id, double area)
{
    CurrentDb().ExeSql("insert into 户型 values (?, ?, ?, ?, ?, ?)",
                       QVariantList{id, area, area * 0.8, "二室二厅", QVariant(), id});
}

// With the default type and price a T1 unit of 100 m² totals 435000, the figure its board cell
// shows.
void addUnit(const QString& id, const QString& type = "T1", double price = 4350)
{
    CurrentDb().ExeSql("insert into 楼盘 values (?, ?, ?)", QVariantList{id, type, price});
}

void addContract(int id, const QString& unit)
{
    // Every contract gets the same buyer, salesperson, price and payment mode; only its id and
    // unit vary.
    CurrentDb().ExeSql("insert into 合同 (Pct_ID, Pct_houseID, pct_buyerid, Pct_salesID, Pct_price, Pct_cashdiscount, "
                       "Pct_paymode, Pct_presigndate, Pct_pactdate) values (?, ?, ?, ?, ?, ?, ?, ?, ?)",
                       QVariantList{id, unit, "B1", "S1", 4350.0, 0.0, "贷款", QDate(2026, 1, 1), QDate(2026, 1, 10)});
}

// A plan row; a date or amount starting with "!" is stored as that raw text (older data).
void addPlanRow(int contract, const QString& date, const QString& amount, const QString& paid)
{
    // "!" stores the rest as raw text; any other string is read as an ISO date, and an unreadable
    // one gives an invalid QDate.
    const QVariant d = date.startsWith('!') ? QVariant(date.mid(1)) : QVariant(QDate::fromString(date, Qt::ISODate));
    const QVariant m = amount.startsWith('!') ? QVariant(amount.mid(1)) : QVariant(amount.toDouble());
    CurrentDb().ExeSql("insert into 预计付款 values (?, ?, ?, ?)", QVariantList{contract, d, m, paid});
}

// Returns a pointer into units, so it is valid only while that vector lives.
const BoardUnit* findUnit(const QVector<BoardUnit>& units, const QString& id)
{
    for (const BoardUnit& u : units)
        if (u.id == id) return &u;
    return nullptr;
}

// The board's cell of a unit (nullptr when it has none).
QTableWidgetItem* cellOf(SalesBoard& b, const QString& id)
{
    // Unit ids are split by position: characters 2-3 the entrance, 4-5 the floor, 6-7 the room.
    // For 01010201 the row header must read 02, the column header must be columnHeader("01",
    // "01"), and the cell text must begin with 01.
    for (int r = 0; r < b.gridBoard->rowCount(); ++r)
        for (int c = 0; c < b.gridBoard->columnCount(); ++c)
            if (QTableWidgetItem* item = b.gridBoard->item(r, c); item && item->text().startsWith(id.mid(6, 2)) &&
                b.gridBoard->verticalHeaderItem(r)->text() == id.mid(4, 2) &&
                b.gridBoard->horizontalHeaderItem(c)->text() == columnHeader(id.mid(2, 2), id.mid(6, 2)))
                return item;
    // Irregular numbers have no grid cell; they appear only in the list beside the grid.
    return nullptr;
}

void clickUnit(SalesBoard& b, const QString& id)
{
    QTableWidgetItem* item = cellOf(b, id);
    // A failed QVERIFY2 returns only from this helper, so the calling test goes on after the
    // failure is recorded.
    QVERIFY2(item, qPrintable("no cell for " + id));
    // Selecting the cell is what makes the board fill its details and hold buttons for that unit.
    b.gridBoard->setCurrentItem(item);
}

}  // namespace

class TestBoard : public QObject {
    Q_OBJECT

private slots:
    void init()
    {
        // Without a reachable server, every test in this class is skipped in its init.
        if (onServer() && !TestDb::serverAvailable()) QSKIP(TestDb::noServerMessage());
        // These user globals are read by the screens and services; cleanup clears them so they do
        // not carry over into the next test.
        CurrentUserName = "管理员甲";
        CurrentUserLevel = "2";
    }
    void cleanup()
    {
        CurrentUserName.clear();
        CurrentUserLevel.clear();
    }

    // ---- The state rules ----
    void stateRules_data()
    {
        QTest::addColumn<bool>("held");
        QTest::addColumn<bool>("contract");
        QTest::addColumn<QString>("plan");       // "date|amount|paid;..." (as-of 2026-12-12)
        QTest::addColumn<QString>("state");
        QTest::addColumn<QString>("marks");      // per plan row: x overdue, - not
        QTest::addColumn<QString>("shown");      // the details' date and amount texts, "date amount;..."

        // Per row: held, contract, plan rows, expected state name, overdue marks and detail texts;
        // an empty detail column means it is not checked.
        QTest::newRow("no contract") << false << false << "" << "可售" << "" << "";
        QTest::newRow("held") << true << false << "" << "保留" << "" << "";
        QTest::newRow("contract without plan rows") << false << true << "" << "已售" << "" << "";
        QTest::newRow("held and named by a contract: sold wins") << true << true << "" << "已售" << "" << "";
        // Details show dates as year/month/day without leading zeros.
        QTest::newRow("row due and unpaid") << false << true << "2026-11-01|1000|否;2027-01-01|1000|否" << "逾期"
                                            << "x-" << "2026/11/1 1000;2027/1/1 1000";
        QTest::newRow("rows due are paid, later unpaid") << false << true << "2026-11-01|1000|是;2027-01-01|1000|否"
                                                         << "已售" << "--" << "";
        QTest::newRow("row due on the as-of date is not overdue") << false << true << "2026-12-12|1000|否" << "已售"
                                                                  << "-" << "";
        QTest::newRow("row due the day before") << false << true << "2026-12-11|1000|否" << "逾期" << "x" << "";
        // The blanks include a full-width space and a tab; with every row paid the state is paid
        // up, whatever the due dates.
        QTest::newRow("paid flag with blanks around") << false << true << "2026-11-01|1000| 是　;2026-10-01|5| 是\t"
                                                      << "已付清" << "--" << "";
        // Only the single paid character, once trimmed, counts as paid; longer text, empty text or
        // an inner blank leaves the row unpaid.
        QTest::newRow("paid flag other text") << false << true << "2026-11-01|1000|是的" << "逾期" << "x" << "";
        QTest::newRow("paid flag empty") << false << true << "2026-11-01|1000|" << "逾期" << "x" << "";
        QTest::newRow("paid flag with inner blank") << false << true << "2026-11-01|1000|是 是" << "逾期" << "x" << "";
        QTest::newRow("all paid") << false << true << "2026-11-01|1000|是;2027-06-01|1000|是" << "已付清" << "--" << "";
        QTest::newRow("held, all paid") << true << true << "2026-11-01|1000|是" << "已付清" << "-" << "";
        // Older files: text where a date or an amount belongs (the server's typed columns cannot hold it).
        QTest::newRow("unreadable date") << false << true << "!2026/13/45|1000|否;2027-01-01|1000|否" << "已售" << "--"
                                         << "日期无效 1000;2027/1/1 1000";
        // A well-formed string naming a day that does not exist is treated as unreadable too.
        QTest::newRow("impossible day") << false << true << "!2026-02-30|1000|否" << "已售" << "-" << "日期无效 1000";
        QTest::newRow("unreadable amount") << false << true << "2026-11-01|!一千|否" << "已售" << "-"
                                           << "2026/11/1 金额无效";
        QTest::newRow("unreadable row beside an overdue one") << false << true << "!abc|1000|否;2026-11-01|7|否"
                                                               << "逾期" << "-x" << "";
        // Paid rows still count as paid even when their date and amount cannot be read.
        QTest::newRow("unreadable rows all paid") << false << true << "!abc|!x|是" << "已付清" << "-" << "";
    }
    void stateRules()
    {
        QFETCH(bool, held);
        QFETCH(bool, contract);
        QFETCH(QString, plan);
        QFETCH(QString, state);
        QFETCH(QString, marks);
        QFETCH(QString, shown);
        // Rows containing "!" need text in typed columns, which the server cannot store.
        if (onServer() && plan.contains('!')) QSKIP("the server's date and amount columns hold no text");
        TestDb t;
        addUnitType("T1", 89.9);
        const QString unit = "01010101";
        addUnit(unit);
        addUnit("01010102");   // a neighbour for sale, so the totals have two states
        // Plan rows below always use contract 7; they exist only in rows where a contract is made.
        if (contract) addContract(7, unit);
        for (const QString& row : plan.split(';', Qt::SkipEmptyParts)) {
            const QStringList f = row.split('|');
            addPlanRow(7, f[0], f[1], f[2]);
        }
        if (held) {
            // Positional: unit, reason, user and time as text.
            CurrentDb().ExeSql("insert into " + kHoldTable + " values (?, ?, ?, ?)",
                               QVariantList{unit, "领导预留", "管理员甲", "2026-12-01 09:00:00"});
        }

        // The building is the first two characters of the unit id.
        const QVector<BoardUnit> units = readBuilding(CurrentDb(), "01", kAsOf);
        QCOMPARE(units.size(), 2);
        const BoardUnit* u = findUnit(units, unit);
        QVERIFY(u);
        QCOMPARE(stateName(u->state), state);
        // A unit without a contract reports 0.
        QCOMPARE(u->contract, contract ? 7 : 0);
        QCOMPARE(stateName(findUnit(units, "01010102")->state), QString("可售"));

        // The aggregate agrees with the cells: one unit in its state, one for sale.
        const auto totals = readTotals(CurrentDb(), kAsOf);
        // Totals are keyed by building, and only building 01 exists here.
        QCOMPARE(totals.keys(), QStringList{"01"});
        const BoardTotals& b = totals["01"];
        for (int s = 0; s < kUnitStateCount; ++s) {
            // E.g. state 逾期: the overdue slot holds 1 and ForSale holds 1; in the "no contract"
            // row both units are for sale, so ForSale holds 2.
            const int expected = (stateName(UnitState(s)) == state ? 1 : 0) + (s == int(UnitState::ForSale) ? 1 : 0);
            QCOMPARE(b.byState[s].count, qint64(expected));
        }
        // 89.9 × 4350 = 391065 for each unit; all() adds both units to 782130.
        QCOMPARE(b.all().price, *Currency::parse("782130"));   // 89.9 m2 x 4350, the unit query's total, per unit

        // The details list the rows, marking the overdue ones; unreadable values say so.
        const auto details = readContractDetails(CurrentDb(), unit, kAsOf);
        // Details exist only for a unit with a contract.
        QCOMPARE(details.has_value(), contract);
        if (!details) return;
        QString gotMarks;
        QStringList gotShown;
        // Marks and texts are collected in plan-row order, matching the data columns.
        for (const PlanLine& p : details->plan) {
            gotMarks += p.overdue ? 'x' : '-';
            gotShown << p.date + " " + p.amount;
        }
        QCOMPARE(gotMarks, marks);
        // Detail texts are compared only for rows that give them.
        if (!shown.isEmpty()) QCOMPARE(gotShown.join(';'), shown);
        // A row marked overdue makes the unit overdue, and only then.
        QCOMPARE(marks.contains('x'), state == "逾期");
    }

    void paidText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("paid");
        QTest::newRow("是") << "是" << true;
        QTest::newRow("blanks around") << " \t是　\r\n" << true;
        // A no-break space counts as a blank and is trimmed.
        QTest::newRow("no-break space") << QString(QChar(0xA0)) + "是" << true;
        QTest::newRow("否") << "否" << false;
        QTest::newRow("empty") << "" << false;
        // A full-width space and a space trim to nothing, which is not paid.
        QTest::newRow("only blanks") << "　 " << false;
        QTest::newRow("two") << "是是" << false;
        QTest::newRow("inner blank") << "是 是" << false;
        QTest::newRow("yes") << "yes" << false;
    }
    void paidText()
    {
        QFETCH(QString, text);
        QFETCH(bool, paid);
        QCOMPARE(isPaidText(text), paid);
    }

    // ---- The layout of a building ----
    void layoutFloorsRoomsAndIrregularNumbers()
    {
        TestDb t;
        // No message is expected; the check at the end fails if one appears.
        ScriptedPrompt prompts;
        addUnitType("T1", 100);
        // Floors 9 and 10 (10 on top), entrance 1 rooms 01 and 02, entrance 2 room 01 on floor 10 only;
        // two numbers of another length in the same building.
        for (const QString id : {"01010901", "01010902", "01011001", "01011002", "01021001", "0101", "01X"}) addUnit(id);
        // A second building with one unit, so the combo box has two entries.
        addUnit("02010101");
        SalesBoard b;
        QCOMPARE(b.cboBuilding->count(), 2);
        // The first building is shown on opening.
        QCOMPARE(b.cboBuilding->currentText(), QString("01"));
        QCOMPARE(b.gridBoard->rowCount(), 2);
        // Floors run from highest at the top to lowest, and each row header is the floor's two
        // digits.
        QCOMPARE(b.gridBoard->verticalHeaderItem(0)->text(), QString("10"));
        QCOMPARE(b.gridBoard->verticalHeaderItem(1)->text(), QString("09"));
        QStringList heads;
        for (int c = 0; c < b.gridBoard->columnCount(); ++c) heads << b.gridBoard->horizontalHeaderItem(c)->text();
        // Columns go entrance by entrance, rooms in order within each.
        QCOMPARE(heads, (QStringList{"1单元 01", "1单元 02", "2单元 01"}));
        // A place with no unit has no item at all, not an empty one.
        QVERIFY(!b.gridBoard->item(1, 2));   // floor 9 has no room 01 of entrance 2
        // Room, type, area and price on four lines: 100 × 4350 = 435000.
        QCOMPARE(b.gridBoard->item(0, 2)->text(), QString("01\nT1\n100㎡\n435000"));
        QStringList irregular;
        for (int i = 0; i < b.lstIrregular->count(); ++i) irregular << b.lstIrregular->item(i)->text();
        // Ids that do not have eight characters in the expected places are listed apart, in order.
        QCOMPARE(irregular, (QStringList{"0101", "01X"}));
        QVERIFY(!b.lblIrregular->isHidden());
        QCOMPARE(b.lblIrregular->text(), QString("编号不规范的楼盘"));
        // Irregular units count in the totals like the others.
        QCOMPARE(b.buildingTotals().all().count, qint64(7));
        QCOMPARE(b.developmentTotals().all().count, qint64(8));

        b.cboBuilding->setCurrentIndex(1);
        // setCurrentIndex does not emit activated, so the test emits it to make the board load the
        // chosen building.
        emit b.cboBuilding->activated(1);
        QCOMPARE(b.gridBoard->rowCount(), 1);
        // Building 02 has no irregular ids, so their label is hidden.
        QVERIFY(b.lblIrregular->isHidden());
        QCOMPARE(b.buildingTotals().all().count, qint64(1));
        QV_VERIFY_PROMPTS(prompts);
    }

    // ---- The sample office on the screen ----
    void sampleOfficeStatesColoursAndTotals()
    {
        TestDb t(true);
        ScriptedPrompt prompts;
        SalesBoard b;
        // The date edit starts on the scripted today.
        QCOMPARE(b.dtAsOf->date(), kAsOf);
        QCOMPARE(b.cboBuilding->currentText(), QString("01"));
        const QVector<BoardUnit>& units = b.units();
        QCOMPARE(units.size(), 24);
        // Contract 1 paid up, 2 overdue (the December row), 3 sold (next row after the as-of date).
        const QMap<QString, QString> expected{{"01010101", "已付清"}, {"01010201", "逾期"}, {"01020302", "已售"},
                                              {"01010102", "可售"}};
        for (auto it = expected.cbegin(); it != expected.cend(); ++it) {
            const BoardUnit* u = findUnit(units, it.key());
            QVERIFY(u);
            QCOMPARE(stateName(u->state), it.value());
            QTableWidgetItem* cell = cellOf(b, it.key());
            QVERIFY2(cell, qPrintable(it.key()));
            // Each cell is filled with the colour stateColour gives its unit's state.
            QCOMPARE(cell->background().color(), SalesBoard::stateColour(u->state));
        }
        // Building and development totals: every unit once; the development's states are the buildings' together.
        QCOMPARE(b.buildingTotals().all().count, qint64(24));
        QCOMPARE(b.developmentTotals().all().count, qint64(48));
        // The totals are rebuilt here from each building's units to check the board's aggregate
        // query.
        BoardTotals fromCells;
        for (const QString& building : boardBuildings(CurrentDb()))
            for (const BoardUnit& u : readBuilding(CurrentDb(), building, kAsOf)) {
                StateTotals& s = fromCells.byState[int(u.state)];
                ++s.count;
                // Each area is rounded through Currency before being added, so the sums can differ
                // slightly from the query's.
                s.area += Currency::fromDouble(*u.area)->toDouble();
                s.price = s.price + *u.total;
            }
        const BoardTotals dev = b.developmentTotals();
        for (int s = 0; s < kUnitStateCount; ++s) {
            QCOMPARE(dev.byState[s].count, fromCells.byState[s].count);
            // Areas are compared within 0.005 because of that per-unit rounding; counts and prices
            // must match exactly.
            QVERIFY2(qAbs(dev.byState[s].area - fromCells.byState[s].area) < 0.005, qPrintable(QString::number(s)));
            QCOMPARE(dev.byState[s].price, fromCells.byState[s].price);
        }
        QCOMPARE(dev.byState[int(UnitState::Sold)].count, qint64(2));
        // Total rows follow UnitState order, and the row after the last state holds the sum.
        QCOMPARE(b.gridTotals->item(int(UnitState::Overdue), 0)->text(), QString("1"));
        QCOMPARE(b.gridTotals->item(kUnitStateCount, 3)->text(), QString("48"));

        // An earlier as-of date: contract 2's December row is not yet due.
        b.dtAsOf->setDate(QDate(2026, 12, 1));
        QCOMPARE(stateName(findUnit(b.units(), "01010201")->state), QString("已售"));

        // The details of a sold unit: contract, buyer, salesperson, plan rows with overdue marks.
        b.dtAsOf->setDate(kAsOf);
        clickUnit(b, "01010201");
        const QString d = b.lblDetails->text();
        for (const QString part : {"01010201", "逾期", "合同编号：2", "李秀英", "孙立", "2026/9/8"})
            QVERIFY2(d.contains(part), qPrintable(d));
        // Three plan rows; only row 1, the one already due and unpaid, carries the overdue mark in
        // column 3.
        QCOMPARE(b.gridPlan->rowCount(), 3);
        QCOMPARE(b.gridPlan->item(1, 0)->text(), QString("2026/12/8"));
        QCOMPARE(b.gridPlan->item(1, 3)->text(), QString("逾期"));
        QCOMPARE(b.gridPlan->item(0, 3)->text(), QString());
        // Both hold buttons stay disabled for a sold unit.
        QVERIFY(!b.cmdhold->isEnabled());
        QVERIFY(!b.cmdrelease->isEnabled());
        QV_VERIFY_PROMPTS(prompts);
    }

    // Double-click: a sold unit opens its contract; a unit for sale a new contract, for users who may sign.
    void doubleClickOpensContract_data()
    {
        QTest::addColumn<QString>("unit");
        QTest::addColumn<int>("userClass");
        QTest::addColumn<QString>("opened");   // "contract unit", empty when nothing opens
        QTest::newRow("sold, ordinary user") << "01010201" << int(OrdinaryUser) << "2 01010201";
        QTest::newRow("paid up, administrator") << "01010101" << int(Administrator) << "1 01010101";
        // Contract 0 means a new contract for that unit.
        QTest::newRow("for sale, administrator") << "01010102" << int(Administrator) << "0 01010102";
        QTest::newRow("for sale, ordinary user") << "01010102" << int(OrdinaryUser) << "";
        // A held unit opens nothing, not even for an administrator.
        QTest::newRow("held, administrator") << "01010202" << int(Administrator) << "";
    }
    void doubleClickOpensContract()
    {
        QFETCH(QString, unit);
        QFETCH(int, userClass);
        QFETCH(QString, opened);
        TestDb t(true);
        ScriptedPrompt prompts;
        CurrentUserLevel = QString::number(userClass);
        // The hold is made before the board opens, so the board shows 01010202 as held.
        QCOMPARE(holdUnit(CurrentDb(), "01010202", "", "u", "销控表"), HoldOutcome::Done);
        SalesBoard b;
        QStringList calls;
        // The opener takes the place of the contract screen and only records what it was asked to
        // open.
        b.setContractOpener([&calls](qint64 contract, const QString& u) { calls << QString::number(contract) + " " + u; });
        clickUnit(b, unit);
        const QModelIndex idx = b.gridBoard->currentIndex();
        QVERIFY(idx.isValid());
        // Emitting the signal directly avoids needing the cell's position on screen.
        emit b.gridBoard->cellDoubleClicked(idx.row(), idx.column());
        QCOMPARE(calls, opened.isEmpty() ? QStringList() : QStringList{opened});
        QV_VERIFY_PROMPTS(prompts);
    }

    // ---- Holds ----
    void holdAndReleaseFromTheBoard()
    {
        TestDb t(true);
        ScriptedPrompt prompts;
        SalesBoard b;
        // The buttons follow the user level set in init.
        applyAccess(&b);
        clickUnit(b, "01010102");
        QVERIFY(b.cmdhold->isEnabled());
        QVERIFY(!b.cmdrelease->isEnabled());

        // Cancelling the input holds nothing.
        prompts.expectInput("请输入保留原因：", std::nullopt);   // cancelled: nothing held
        b.cmdhold->click();
        QCOMPARE(column("select hold_houseID from " + kHoldTable), QStringList());

        prompts.expectInput("请输入保留原因：", QString("开发商自留"));
        b.cmdhold->click();
        QCOMPARE(column("select hold_reason from " + kHoldTable + " where hold_houseID = ?", {"01010102"}),
                 QStringList{"开发商自留"});
        QCOMPARE(column("select hold_user from " + kHoldTable), QStringList{"管理员甲"});
        // The hold time is stored as text in this exact format.
        QVERIFY(QDateTime::fromString(column("select hold_time from " + kHoldTable).value(0), "yyyy-MM-dd HH:mm:ss").isValid());
        // Each hold writes one audit row against the hold table and the unit.
        QCOMPARE(column("select log_action from " + kAuditTable + " where log_table = ? and log_key = ?",
                        {kHoldTable, "01010102"}),
                 QStringList{"保留"});
        QCOMPARE(stateName(findUnit(b.units(), "01010102")->state), QString("保留"));
        QCOMPARE(cellOf(b, "01010102")->background().color(), SalesBoard::stateColour(UnitState::Held));
        QVERIFY(b.lblDetails->text().contains("开发商自留"));
        QVERIFY(!b.cmdhold->isEnabled());
        QVERIFY(b.cmdrelease->isEnabled());
        QCOMPARE(b.buildingTotals().byState[int(UnitState::Held)].count, qint64(1));

        // Answering No to the question keeps the hold.
        prompts.expectMessage("确定要取消保留吗？", vbYesNo, QString(""), vbNo);
        b.cmdrelease->click();
        QCOMPARE(column("select hold_houseID from " + kHoldTable).size(), 1);
        prompts.expectMessage("确定要取消保留吗？", vbYesNo, QString(""), vbYes);
        b.cmdrelease->click();
        QCOMPARE(column("select hold_houseID from " + kHoldTable), QStringList());
        // The audit rows, in log order, are the hold and then its release.
        QCOMPARE(column("select log_action from " + kAuditTable + " where log_table = ? order by log_id", {kHoldTable}),
                 (QStringList{"保留", "取消保留"}));
        QCOMPARE(stateName(findUnit(b.units(), "01010102")->state), QString("可售"));
        QV_VERIFY_PROMPTS(prompts);
    }

    void holdButtonsByUserClass_data()
    {
        QTest::addColumn<int>("userClass");
        QTest::addColumn<bool>("mayHold");
        QTest::newRow("超级管理员") << int(SuperAdministrator) << true;
        QTest::newRow("管理员") << int(Administrator) << true;
        QTest::newRow("普通用户") << int(OrdinaryUser) << false;
    }
    void holdButtonsByUserClass()
    {
        QFETCH(int, userClass);
        QFETCH(bool, mayHold);
        TestDb t(true);
        ScriptedPrompt prompts;
        CurrentUserLevel = QString::number(userClass);
        // Every class may open the board; only the hold buttons differ.
        QVERIFY(mayOpen("salesboard", userClass));
        SalesBoard b;
        applyAccess(&b, userClass);
        clickUnit(b, "01010102");   // for sale
        QCOMPARE(b.cmdhold->isEnabled(), mayHold);
        // Written straight into the table, not through holdUnit, so the board learns of it only
        // through refreshChanged.
        CurrentDb().ExeSql("insert into " + kHoldTable + " values (?, ?, ?, ?)",
                           QVariantList{"01010202", "", "x", "2026-12-01 09:00:00"});
        b.refreshChanged(QString());
        clickUnit(b, "01010202");   // held
        QCOMPARE(b.cmdrelease->isEnabled(), mayHold);
        QV_VERIFY_PROMPTS(prompts);
    }

    void holdOutcomes()
    {
        TestDb t(true);
        auto& db = CurrentDb();
        // Unit 01010101 has a contract, so holding it is refused as sold.
        QCOMPARE(holdUnit(db, "01010101", "x", "u", "销控表"), HoldOutcome::Sold);
        QCOMPARE(holdUnit(db, "09090909", "x", "u", "销控表"), HoldOutcome::NoSuchUnit);
        QCOMPARE(releaseUnit(db, "01010102", "销控表"), HoldOutcome::NotHeld);
        QCOMPARE(holdUnit(db, "01010102", "", "u", "销控表"), HoldOutcome::Done);
        // A second hold is refused and the first holder is kept, as the next check shows.
        QCOMPARE(holdUnit(db, "01010102", "again", "v", "销控表"), HoldOutcome::AlreadyHeld);
        QCOMPARE(column("select hold_user from " + kHoldTable), QStringList{"u"});
        // Refused attempts leave no trace in the audit trail.
        QCOMPARE(column("select log_action from " + kAuditTable + " where log_table = ?", {kHoldTable}),
                 QStringList{"保留"});
        QCOMPARE(releaseUnit(db, "01010102", "销控表"), HoldOutcome::Done);
        // Releasing twice reports the second release as not held.
        QCOMPARE(releaseUnit(db, "01010102", "销控表"), HoldOutcome::NotHeld);
    }

    // ---- Signing and amending onto a held unit ----
    void signingRefusesHeldUnit()
    {
        TestDb t(true);
        ScriptedPrompt prompts;
        QCOMPARE(holdUnit(CurrentDb(), "01010102", "样板间", "管理员甲", "销控表"), HoldOutcome::Done);
        // The contract count before the attempt, so the refusal can be shown to add nothing.
        const int contracts = column("select Pct_ID from 合同").size();
        ContractRegistration f;
        // The first click opens a new entry; later clicks submit it.
        f.cmdadd->click();
        f.combolounum->setEditText(" 01010102 ");   // the check compares the trimmed number, as the sold check
        f.combobuyerid->setEditText("110108197600001075");
        f.combosaleid->setEditText("S001");
        f.gridhetong->setTextMatrix(1, 0, "2027/1/1");
        f.gridhetong->setTextMatrix(1, 1, "1000");
        f.gridhetong->setRow(2);
        // Refused with the error title, because the trimmed number matches the held unit.
        prompts.expectMessage("此房已保留，不能签订合同！", vbExclamation, kErr);
        f.cmdadd->click();
        QV_VERIFY_PROMPTS(prompts);
        QCOMPARE(column("select Pct_ID from 合同").size(), contracts);
        // The refusal leaves the button text as it was, and the entry stays for the retry below.
        QCOMPARE(f.cmdadd->text(), QString("签订合同"));

        // Released, the same entry signs.
        QCOMPARE(releaseUnit(CurrentDb(), "01010102", "销控表"), HoldOutcome::Done);
        f.combolounum->setEditText("01010102");
        prompts.expectMessage("签订成功！", vbExclamation, QString(""));
        f.cmdadd->click();
        QV_VERIFY_PROMPTS(prompts);
        // Exactly one contract now names the unit.
        QCOMPARE(column("select Pct_houseID from 合同 where Pct_houseID = ?", {"01010102"}).size(), 1);
        // Now sold: holding it is refused.
        QCOMPARE(holdUnit(CurrentDb(), "01010102", "x", "u", "销控表"), HoldOutcome::Sold);
    }

    void amendingOntoHeldUnitRefused()
    {
        TestDb t(true);
        ScriptedPrompt prompts;
        QCOMPARE(holdUnit(CurrentDb(), "01010202", "样板间", "管理员甲", "销控表"), HoldOutcome::Done);
        ContractRegistration f;
        f.SelectedContract = "3";
        // Loads contract 3 into the form.
        f.displaymingxi();
        QCOMPARE(f.combolounum->currentText(), QString("01020302"));
        f.combolounum->setEditText("01010202");
        prompts.expectMessage("此房已保留，不能签订合同！", vbExclamation, kErr);
        f.cmdmodify->click();
        QV_VERIFY_PROMPTS(prompts);
        // The refused amendment leaves contract 3 on its own unit.
        QCOMPARE(column("select Pct_houseID from 合同 where Pct_ID = 3"), QStringList{"01020302"});

        // Staying on its own unit is an ordinary amendment, held units elsewhere or not.
        f.combolounum->setEditText("01020302");
        f.txtbank->setText("中国银行");
        prompts.expectMessage("修改成功！", vbExclamation, QString(""));
        // Amending on its own unit succeeds while other units stay held.
        f.cmdmodify->click();
        QV_VERIFY_PROMPTS(prompts);
        QCOMPARE(column("select Pct_bank from 合同 where Pct_ID = 3"), QStringList{"中国银行"});
    }

    // ---- Print and picture ----
    void printsOneLandscapePage()
    {
        TestDb t(true);
        ScriptedPrompt prompts;
        SalesBoard b;
        // The scripted prompt takes the print and keeps the page image instead of printing it.
        prompts.expectPrint();
        b.cmdprint->click();
        QV_VERIFY_PROMPTS(prompts);
        QCOMPARE(prompts.printed().size(), 1);
        const QImage image = prompts.printed().first();
        // A landscape page is wider than it is tall.
        QVERIFY(image.width() > image.height());

        const QString pdftoppm = QStandardPaths::findExecutable("pdftoppm");
        if (pdftoppm.isEmpty()) QFAIL("pdftoppm is not installed (scripts/setup.sh installs poppler-utils)");
        QTemporaryDir dir;
        const QString pdf = dir.filePath("board.pdf");
        {
            QPrinter printer(QPrinter::HighResolution);
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(pdf);
            printer.setFullPage(true);
            // Full page in landscape, so the image covers the whole sheet with no margins.
            printer.setPageOrientation(QPageLayout::Landscape);
            QVERIFY(paintImageOnPrinter(printer, image));
        }
        // Dots per metre × 0.0254 gives dots per inch: 11811 becomes about 300, so rendering at
        // that rate gives a page the image's size in pixels.
        const double dpi = image.dotsPerMeterX() * 0.0254;
        QProcess p;
        p.start(pdftoppm, {"-r", QString::number(dpi, 'f', 3), "-png", pdf, dir.filePath("page")});
        // Waits up to 60 seconds for the rendering.
        QVERIFY(p.waitForFinished(60000));
        QCOMPARE(p.exitCode(), 0);
        const QStringList pages = QDir(dir.path()).entryList({"page*.png"});
        QCOMPARE(pages.size(), 1);   // one page per building
        const QImage page = QImage(dir.filePath(pages.first())).convertToFormat(QImage::Format_RGB32);
        QVERIFY(page.width() > page.height());
        // The page is the image: same size within rounding, the same pixels (grey levels within 48).
        QVERIFY2(qAbs(page.width() - image.width()) <= 3 && qAbs(page.height() - image.height()) <= 3,
                 qPrintable(QString("%1x%2 vs %3x%4").arg(page.width()).arg(page.height()).arg(image.width()).arg(image.height())));
        const QImage img = image.convertToFormat(QImage::Format_RGB32);
        qint64 alike = 0, ink = 0, held = 0;
        // Pixels are compared only over the area both images share.
        const int w = std::min(page.width(), img.width()), h = std::min(page.height(), img.height());
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const QRgb a = page.pixel(x, y);
                // A pixel counts as alike when the grey levels differ by 48 or less.
                if (std::abs(qGray(a) - qGray(img.pixel(x, y))) <= 48) ++alike;
                // Dark pixels show that something was drawn, not just a blank page.
                if (qGray(a) < 128) ++ink;
                // The colours of the states reach the page.
                if (std::abs(qRed(a) - 245) < 12 && std::abs(qGreen(a) - 140) < 12 && std::abs(qBlue(a) - 140) < 12) ++held;
            }
        // At least 97% of the shared pixels must be alike.
        QVERIFY2(alike > 0.97 * w * h, qPrintable(QString::number(double(alike) / (w * h))));
        QVERIFY(ink > 1000);
        QVERIFY2(held > 100, "no overdue-coloured cell on the page");
    }

    void savesPicture()
    {
        TestDb t(true);
        ScriptedPrompt prompts;
        SalesBoard b;
        QTemporaryDir dir;
        const QString file = dir.filePath("board01");
        // The name is typed without an extension.
        prompts.expectInput("请输入图片文件名：", file);
        b.cmdpng->click();
        QV_VERIFY_PROMPTS(prompts);
        // The input is prefilled with a default name that carries the building number.
        QCOMPARE(prompts.inputPrefills(), QStringList{"销控表01.png"});
        // The screen adds .png to the typed name.
        const QImage saved(file + ".png");
        QVERIFY(!saved.isNull());
        // The saved picture is the same size as the page image.
        QCOMPARE(saved.size(), b.pageImage().size());
        // Checked by an outside reader too.
        const QString fileTool = QStandardPaths::findExecutable("file");
        // The outside check runs only where that tool can be found.
        if (!fileTool.isEmpty()) {
            QProcess p;
            p.start(fileTool, {file + ".png"});
            QVERIFY(p.waitForFinished(10000));
            QVERIFY2(p.readAllStandardOutput().contains("PNG image data"), "not a PNG file");
        }
    }
};

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    // Set before the tests run, so every locale-dependent text the screens produce uses the
    // Chinese (China) locale.
    QLocale::setDefault(QLocale(QLocale::Chinese, QLocale::China));
    TestBoard t;
    return QTest::qExec(&t, argc, argv);
}

#include "test_board.moc"
