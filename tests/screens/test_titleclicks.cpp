// A click on a grid's title row is a click on the grid: an empty grid reports "无相关纪录" (and a
// registration screen enables 修改 and 删除 all the same); a filled one keeps its chosen row; on the
// find/filter grid a title picks that column's field. Clicks go to the title row's own widget.
#include "controls/uctlgrid.h"
#include "core/db/session.h"
#include "registrationfixture.h"
#include "screens/customer/customerregistration.h"
#include "screens/payment/collectionquery.h"
#include "screens/property/unitregistration.h"
#include "screens/property/unittyperegistration.h"
#include "screens/sales/contractquery.h"
#include "screens/sales/contractregistration.h"
#include "screens/sales/salespersonregistration.h"
#include "support/scriptedprompt.h"
#include "support/testdb.h"
#include <QHeaderView>
#include <QRadioButton>
#include <QTableView>
#include <QtTest>
#include <functional>
#include <memory>

using namespace qv;
using namespace qv::test;

namespace {
using Open = std::function<QWidget*(FlexGrid** grid)>;   // opens the screen, names its grid

template <typename Screen, FlexGrid* Screen::*Grid>
Open opener()
{
    return [](FlexGrid** grid) {
        auto* s = new Screen();
        *grid = s->*Grid;
        return s;
    };
}

void clickTitle(QTableView* view, int section)
{
    QHeaderView* h = view->horizontalHeader();
    const QPoint at(h->sectionViewportPosition(section) + h->sectionSize(section) / 2, h->height() / 2);
    QTest::mouseClick(h->viewport(), Qt::LeftButton, {}, at);
}
}  // namespace

class TestTitleClicks : public QObject {
    Q_OBJECT
private slots:
    void emptyGridReports_data();
    void emptyGridReports();
    void filledRegistrationGridKeepsTheChosenRow();
    void filledRegistrationGridTitleIsNoRecord();
    void contractQueryTitleIsNoContract();
    void findGridTitlePicksTheField();
    void planTitleStartsTheEntryInTheFirstRow();
};

void TestTitleClicks::emptyGridReports_data()
{
    QTest::addColumn<Open>("open");
    QTest::addColumn<std::function<void(QWidget*)>>("empty");   // leaves the grid with its title row only
    QTest::addColumn<bool>("registration");
    QTest::addColumn<bool>("sample");   // the sample office, else an empty database
    const std::function<void(QWidget*)> nothing = [](QWidget*) {};
    QTest::newRow("unit types") << opener<UnitTypeRegistration, &UnitTypeRegistration::gridhuxing>() << nothing << true << false;
    QTest::newRow("units") << opener<UnitRegistration, &UnitRegistration::gridloupan>() << nothing << true << false;
    QTest::newRow("customers") << opener<CustomerRegistration, &CustomerRegistration::gridkehu>() << nothing << true << false;
    QTest::newRow("sales staff") << opener<SalespersonRegistration, &SalespersonRegistration::MSHFlexGrid1>() << nothing << true << false;
    QTest::newRow("collection query") << opener<CollectionQuery, &CollectionQuery::MSHFlexGrid1>() << nothing
                                      << false << false;
    QTest::newRow("contract query, nothing found")
        << opener<ContractQuery, &ContractQuery::gridhetong>() << std::function<void(QWidget*)>([](QWidget* w) {
               auto* f = static_cast<ContractQuery*>(w);
               f->Option1->setChecked(true);
               f->txtnum->setText("99");
               QTest::mouseClick(f->cmdfind, Qt::LeftButton);
           })
        << false << true;
}

void TestTitleClicks::emptyGridReports()
{
    QFETCH(Open, open);
    QFETCH(std::function<void(QWidget*)>, empty);
    QFETCH(bool, registration);
    QFETCH(bool, sample);
    TestDb db(sample);
    ScriptedPrompt p;
    FlexGrid* grid = nullptr;
    std::unique_ptr<QWidget> s(open(&grid));
    showScreen(s.get());
    empty(s.get());
    QCOMPARE(grid->Rows(), 1);
    const QStringList titles = gridRow(grid, 0);
    for (int section : {0, grid->Cols() - 1}) {
        p.expectMessage("无相关纪录", vbExclamation, QString(""));
        clickTitle(grid, section);
        QV_VERIFY_PROMPTS(p);
    }
    QCOMPARE(gridRow(grid, 0), titles);
    if (registration) {
        auto* r = static_cast<RegistrationScreen*>(s.get());
        QVERIFY(r->cmdmodify->isEnabled());
        QVERIFY(r->cmddel->isEnabled());
        QCOMPARE(r->config().keyField->text(), QString());   // no title taken for a record
    }
}

// On a filled grid the title row is no record: the chosen row and its fields stay.
void TestTitleClicks::filledRegistrationGridKeepsTheChosenRow()
{
    TestDb db(true);
    ScriptedPrompt p;
    CustomerRegistration s;
    showScreen(&s);
    clickGrid(s.gridkehu, 2);
    const QString key = s.gridkehu->TextMatrix(2, 0);
    QCOMPARE(s.txtname->text(), QString("李秀英"));
    clickTitle(s.gridkehu, 1);
    QCOMPARE(s.selectedRow(), 2);
    QCOMPARE(s.selectedKey(), key);
    QCOMPARE(s.txtname->text(), QString("李秀英"));
    QCOMPARE(s.gridkehu->TextMatrix(1, 1), QString("王建国"));   // not sorted
    QV_VERIFY_PROMPTS(p);
}

// While the title row is the current row, a click on it fills no field with titles.
void TestTitleClicks::filledRegistrationGridTitleIsNoRecord()
{
    TestDb db(true);
    ScriptedPrompt p;
    CustomerRegistration s;
    showScreen(&s);
    s.gridkehu->setRow(0);   // the title row current, as the title procedure leaves it
    clickTitle(s.gridkehu, 0);
    QCOMPARE(s.selectedRow(), 0);
    QCOMPARE(s.txtID->text(), QString());
    QCOMPARE(s.txtname->text(), QString());
    QVERIFY(s.cmdmodify->isEnabled());   // every click on the grid enables them
    QV_VERIFY_PROMPTS(p);
}

void TestTitleClicks::contractQueryTitleIsNoContract()
{
    TestDb db(true);
    ScriptedPrompt p;
    ContractQuery f;
    showScreen(&f);
    clickGrid(f.gridhetong, 2);
    QCOMPARE(f.SelectedContract, QString("2"));
    f.gridhetong->setRow(0);   // the title row current, as the title procedure leaves it
    clickTitle(f.gridhetong, 0);
    QCOMPARE(f.SelectedContract, QString("2"));   // no contract named by a title
    QV_VERIFY_PROMPTS(p);
}

void TestTitleClicks::findGridTitlePicksTheField()
{
    TestDb db(true);
    ScriptedPrompt p;
    CurrentUserName = "admin";
    uctlGrid g;
    g.setDataSource("select * from 客户资料");
    g.show();
    QVERIFY(QTest::qWaitForWindowExposed(&g));
    QTableView* dg = g.dg;
    QTest::mouseClick(dg->viewport(), Qt::LeftButton, {}, dg->visualRect(dg->model()->index(2, 1)).center());
    clickTitle(dg, 2);
    QCOMPARE(dg->currentIndex().row(), 2);
    QCOMPARE(g.Combo1->currentText().toLower(), QString("hon_sex"));
    QCOMPARE(g.UsrText1->currentText(), QString("男"));
    QCOMPARE(dg->model()->index(0, 1).data().toString(), QString("王建国"));   // not sorted
    CurrentUserName.clear();
    QV_VERIFY_PROMPTS(p);
}

// On the contract screen's plan grid the editor never lies over a title: a click on the title row
// of a new contract's plan opens the first row's cell of that column.
void TestTitleClicks::planTitleStartsTheEntryInTheFirstRow()
{
    TestDb db(true);
    ScriptedPrompt p;
    ContractRegistration f;
    showScreen(&f);
    QTest::mouseClick(f.cmdadd, Qt::LeftButton);   // 新合同: the entry layout, the title row current
    FlexGrid* g = f.gridhetong;
    QCOMPARE(g->Row(), 0);
    clickTitle(g, 1);
    QVERIFY(f.txtinput->isVisible());
    QCOMPARE(g->Row(), 1);
    QCOMPARE(g->Col(), 1);
    QCOMPARE(f.txtinput->geometry().size(), g->cellRect(1, 1).size());
    f.txtinput->setText("120000");
    QCOMPARE(g->TextMatrix(1, 1), QString("120000"));
    QCOMPARE(gridRow(g, 0), QStringList({"日期", "金额"}));
    QV_VERIFY_PROMPTS(p);
}

QTEST_MAIN(TestTitleClicks)
#include "test_titleclicks.moc"
