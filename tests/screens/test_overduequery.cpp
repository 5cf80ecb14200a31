// The overdue query screen: the listing and its labels, the criteria and Enter, the plan of a
// clicked contract, the payment letters (pages and PDF), and the main window's count.
#include <QtTest>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPrinter>
#include <QPushButton>
#include <QSpinBox>
#include <QStandardPaths>
#include <QStatusBar>

#include "core/appservices.h"
#include "core/db/currentdb.h"
#include "core/flexgrid.h"
#include "app/screentable.h"
#include "core/db/session.h"
#include "app/startup/mainwindow.h"
#include "model/capitalamount.h"
#include "screens/sales/overduequery.h"
#include "screens/sales/overdueletter.h"
#include "screens/receiptpdf.h"
#include "support/scriptedprompt.h"
#include "support/testdb.h"

using namespace qv;
using namespace qv::test;

// The screens this test's main window opens.
static QVector<ScreenEntry> testScreens()
{
    return {
        {"overduefind", false, [] { return static_cast<QWidget*>(new OverdueQuery()); }},
    };
}
// A static object, so this registration runs before any test function; mainWindow_statusBar
// depends on the main window finding the OverdueQuery screen through this table when the count is
// clicked.
static const qv::ScreenTableRegistration registered(testScreens());

namespace {

// The fixed "today" handed to each ScriptedPrompt through setToday. It makes the screen's default
// as-of date and every overdue day count repeatable; opening_listsOverdueContractsOfToday expects
// DTPicker1 to start on it.
const QDate kToday(2026, 12, 13);

// Collects the text of every column of row r. Row 0 is the heading row, so gridRow(g, 0) gives the
// column titles.
QStringList gridRow(const FlexGrid* g, int r)
{
    QStringList out;
    for (int c = 0; c < g->Cols(); ++c) out << g->TextMatrix(r, c);
    return out;
}

// Collects column c from row 1 onward, which skips the headings. A grid holding only its heading
// row (Rows() == 1) gives an empty list.
QStringList column(const FlexGrid* g, int c)
{
    QStringList out;
    for (int r = 1; r < g->Rows(); ++r) out << g->TextMatrix(r, c);
    return out;
}

void clickRow(FlexGrid* g, int row, Qt::KeyboardModifiers mods = {})
{
    // Grid rows count the heading as row 0, but the model has no heading row, so grid row r is
    // model row r - 1.
    const QModelIndex idx = g->gridModel().index(row - 1, 0);
    // Scrolling first puts the cell on screen, so the click at its visualRect centre lands on it.
    // mods lets a caller hold Ctrl and add the row to the selection.
    g->scrollTo(idx);
    QTest::mouseClick(g->viewport(), Qt::LeftButton, mods, g->visualRect(idx).center());
}

// Only moves the as-of date; the screen does not re-query until cmdfind or Enter, so the tests
// click afterwards.
void setAsOf(OverdueQuery& f, const QDate& d) { f.DTPicker1->setDate(d); }

// Records what the main window would be told.
struct CountWatch {
    QList<int> counts;
    QMetaObject::Connection c;
    // The connection lives exactly as long as the watcher. A CountWatch created after the screen
    // opens records nothing from the opening query; criteria_enterRunsTheQuery relies on this for
    // its empty check.
    CountWatch() { c = QObject::connect(&overdueNotifier(), &OverdueNotifier::counted, [this](int n) { counts << n; }); }
    ~CountWatch() { QObject::disconnect(c); }
};

// The letter the screen should print for a sample contract as of 2027/6/1.
OverdueLetter sampleLetter(qint64 id, const QString& buyer, const QString& addr, const QString& unit,
                           const QDate& signedOn, const QString& office)
{
    OverdueLetter l;
    l.office = office;
    l.buyerName = buyer;
    l.buyerAddress = addr;
    l.unit = unit;
    l.contractId = id;
    l.asOf = QDate(2027, 6, 1);
    l.lines = {{signedOn.addMonths(3), *Currency::parse("125000")}, {signedOn.addMonths(6), *Currency::parse("130000")}};
    return l;
}

// Renders every page of a PDF at the letters' resolution.
QVector<QImage> renderPdf(const QString& pdf, QString& problem)
{
    QVector<QImage> pages;
    // An empty result means the tool is absent. Filling problem instead of returning silently
    // makes the caller's QVERIFY2 fail with that text.
    const QString pdftoppm = QStandardPaths::findExecutable("pdftoppm");
    if (pdftoppm.isEmpty()) {
        problem = "pdftoppm is not installed (scripts/setup.sh installs poppler-utils)";
        return pages;
    }
    QProcess p;
    const QString prefix = QFileInfo(pdf).absolutePath() + "/page";
    // pdftoppm writes one prefix-N.png per page. Rendering at kLetterDpi gives pages the same
    // pixel size as the letter images, which the print test compares within 2 pixels.
    p.start(pdftoppm, {"-r", QString::number(kLetterDpi), "-png", pdf, prefix});
    // A run that times out after 60 seconds and a nonzero exit code are both reported, with the
    // tool's error output.
    if (!p.waitForFinished(60000) || p.exitCode() != 0) {
        problem = "pdftoppm failed: " + QString::fromLocal8Bit(p.readAllStandardError());
        return pages;
    }
    // Reads page files from 1 upward and stops at the first one that fails to load, so the
    // vector's size is the page count the print test checks.
    for (int i = 1;; ++i) {
        const QImage img(QString("%1-%2.png").arg(prefix).arg(i));
        if (img.isNull()) break;
        // Puts every page into one pixel format before it is compared with the letter images.
        pages << img.convertToFormat(QImage::Format_RGB32);
    }
    return pages;
}

}  // namespace

// QTEST_MAIN runs each private slot below as a test; each one builds its own TestDb and
// ScriptedPrompt, so no state carries over except what a test sets globally and clears itself.
class TestOverdueQuery : public QObject {
    Q_OBJECT
private slots:
    void opening_listsOverdueContractsOfToday();
    void criteria_enterRunsTheQuery();
    void click_showsPlanWithOverdueRowsMarked();
    void click_emptyListReportsNoRecord();
    void unreadableRows_noteUnderTheGrid();
    void print_oneA4PagePerSelectedContract();
    void print_nothingSelected();
    void letter_texts_data();
    void letter_texts();
    void mainWindow_statusBar();
};

void TestOverdueQuery::opening_listsOverdueContractsOfToday()
{
    // TestDb(true) provides the sample contracts these expectations rest on.
    // click_emptyListReportsNoRecord uses TestDb() and gets an empty listing.
    TestDb db(true);
    ScriptedPrompt p;
    p.setToday(kToday);
    CountWatch watch;
    OverdueQuery f;
    QCOMPARE(f.windowTitle(), QString("逾期款查询"));
    QCOMPARE(f.DTPicker1->date(), kToday);
    QCOMPARE(f.txtdays->value(), 0);
    QCOMPARE(gridRow(f.gridyuqi, 0),
             (QStringList{"合同编号", "楼盘编号", "购买人姓名", "手机", "电话", "销售员", "逾期期数", "最早应付日期",
                          "逾期天数", "逾期金额", "已收款", "合同总价"}));
    // One heading row plus the single contract overdue as of kToday.
    QCOMPARE(f.gridyuqi->Rows(), 2);
    // Five overdue days is kToday minus the earliest unpaid due date in column 7. The last column
    // is a single-precision area widened to double and multiplied by 4580, so the expectation
    // reproduces that widening instead of the exact decimal product.
    QCOMPARE(gridRow(f.gridyuqi, 1),
             (QStringList{"2", "01010201", "李秀英", "13910012313", "010-62311111", "孙立", "1", "2026/12/8", "5",
                          "125000", "120000", doubleText(double(89.9f) * 4580.0)}));
    QCOMPARE(f.Labelcount->text(), QString("逾期合同：1 份"));
    QCOMPARE(f.Labeltotal->text(), QString("逾期金额合计：125000 元"));
    // The note under the grid stays hidden while no payment-plan row is unreadable;
    // unreadableRows_noteUnderTheGrid shows the other case.
    QVERIFY(f.Labelinvalid->isHidden());
    // The whole development as of today: the main window hears the count.
    QCOMPARE(watch.counts, QList<int>{1});
    QV_VERIFY_PROMPTS(p);
}

void TestOverdueQuery::criteria_enterRunsTheQuery()
{
    TestDb db(true);
    ScriptedPrompt p;
    p.setToday(kToday);
    OverdueQuery f;
    f.show();
    QVERIFY(QTest::qWaitForWindowExposed(&f));
    // Created after the screen's opening query, so the count that query emits is not recorded
    // here.
    CountWatch watch;

    setAsOf(f, QDate(2027, 6, 1));
    f.txtsaleman->setFocus();
    f.txtsaleman->setText("赵敏");
    // Return in a criterion box runs the query just as cmdfind does.
    QTest::keyClick(f.txtsaleman, Qt::Key_Return);
    QCOMPARE(column(f.gridyuqi, 0), QStringList{"3"});

    f.txtsaleman->clear();
    // The keypad Enter key works too. With the salesman box cleared, that criterion no longer
    // filters.
    QTest::keyClick(f.txtsaleman, Qt::Key_Enter);
    // Longest overdue first; amounts and days as of the chosen date.
    QCOMPARE(column(f.gridyuqi, 0), (QStringList{"2", "3", "4"}));
    // Consecutive contracts differ by 7 days, and the ends by 14, which matches contracts signed
    // 14 days apart in the print test.
    QCOMPARE(column(f.gridyuqi, 8), (QStringList{"175", "168", "161"}));
    // Each contract owes both instalments as of the chosen date (125000 + 130000). The total label
    // is 3 × 255000 = 765000.
    QCOMPARE(column(f.gridyuqi, 9), (QStringList{"255000", "255000", "255000"}));
    QCOMPARE(f.Labelcount->text(), QString("逾期合同：3 份"));
    QCOMPARE(f.Labeltotal->text(), QString("逾期金额合计：765000 元"));

    // Keeps only contract 4, whose unit number begins with 02 in the print test.
    f.txtlouhao->setText("02");
    f.cmdfind->click();
    QCOMPARE(column(f.gridyuqi, 0), QStringList{"4"});
    f.txtlouhao->clear();
    // txtdays is a minimum overdue age. 170 keeps only the 175-day contract, and 176 leaves none.
    f.txtdays->setValue(170);
    f.txtdays->setFocus();
    QTest::keyClick(f.txtdays, Qt::Key_Return);
    QCOMPARE(column(f.gridyuqi, 0), QStringList{"2"});
    f.txtdays->setValue(176);
    f.cmdfind->click();
    // Only the heading row is left, and the labels show zero rather than hiding.
    QCOMPARE(f.gridyuqi->Rows(), 1);
    QCOMPARE(f.Labelcount->text(), QString("逾期合同：0 份"));
    QCOMPARE(f.Labeltotal->text(), QString("逾期金额合计：0 元"));
    // None of these was the whole development as of today.
    QVERIFY(watch.counts.isEmpty());

    // Default criteria as of kToday is the one combination that emits the count, once, with the
    // single overdue contract.
    f.txtdays->setValue(0);
    setAsOf(f, kToday);
    f.cmdfind->click();
    QCOMPARE(watch.counts, QList<int>{1});
    QV_VERIFY_PROMPTS(p);
}

void TestOverdueQuery::click_showsPlanWithOverdueRowsMarked()
{
    TestDb db(true);
    ScriptedPrompt p;
    p.setToday(kToday);
    OverdueQuery f;
    f.show();
    QVERIFY(QTest::qWaitForWindowExposed(&f));
    // A later as-of date, by which all three sample contracts have an unpaid instalment due.
    setAsOf(f, QDate(2027, 1, 1));
    f.cmdfind->click();
    QCOMPARE(column(f.gridyuqi, 0), (QStringList{"2", "3", "4"}));
    // Row 1 is contract 2. The click loads its planned payments into gridyuding and its received
    // payments into gridshiji.
    clickRow(f.gridyuqi, 1);
    QCOMPARE(gridRow(f.gridyuding, 0), (QStringList{"付款日期", "付款金额", "是否已付款", "逾期"}));
    QCOMPARE(f.gridyuding->Rows(), 4);
    QCOMPARE(gridRow(f.gridyuding, 1), (QStringList{"2026/9/8", "120000", "是", ""}));
    // Only an unpaid instalment due by the as-of date is marked. The next unpaid one, due later,
    // stays blank, as does the paid one.
    QCOMPARE(gridRow(f.gridyuding, 2), (QStringList{"2026/12/8", "125000", "否", "逾期"}));
    QCOMPARE(gridRow(f.gridyuding, 3), (QStringList{"2027/3/8", "130000", "否", ""}));
    // The single received payment is the one matching the instalment marked as paid.
    QCOMPARE(f.gridshiji->Rows(), 2);
    QCOMPARE(gridRow(f.gridshiji, 1), (QStringList{"2026/9/8", "120000"}));
    // Another contract replaces both lists.
    clickRow(f.gridyuqi, 3);
    // Row 3 is contract 4, whose plan runs 14 days later than contract 2's.
    QCOMPARE(f.gridyuding->TextMatrix(2, 0), QString("2026/12/22"));
    QCOMPARE(gridRow(f.gridshiji, 1), (QStringList{"2026/9/22", "120000"}));
    QV_VERIFY_PROMPTS(p);
}

void TestOverdueQuery::click_emptyListReportsNoRecord()
{
    // No sample data, so the listing holds only its heading row.
    TestDb db;
    ScriptedPrompt p;
    p.setToday(kToday);
    OverdueQuery f;
    f.show();
    QVERIFY(QTest::qWaitForWindowExposed(&f));
    QCOMPARE(f.gridyuqi->Rows(), 1);
    p.expectMessage("无相关纪录", vbExclamation, QString());
    // With no data row to click, the test selects the heading row and emits Click directly; the
    // screen answers with the exclamation message scripted above.
    f.gridyuqi->setRow(0);
    emit f.gridyuqi->Click();
    QV_VERIFY_PROMPTS(p);
}

void TestOverdueQuery::unreadableRows_noteUnderTheGrid()
{
    // A typed server column rejects text such as 'abc', so these rows can only be stored under
    // SQLite.
    if (TestDb::engine() != TestDb::Engine::SQLite)
        QSKIP("a typed date and amount column of the server holds no unreadable value");
    TestDb db(true);
    // Contract 2 gets a slash-formatted date with a valid amount, and the next insert gives
    // contract 3 a dashed date with a non-numeric amount. The label counts both as invalid.
    CurrentDb().ExeSql("insert into 预计付款 values (2, '2026/12/1', 100, '否')");
    CurrentDb().ExeSql("insert into 预计付款 values (3, '2026-12-01', 'abc', '否')");
    ScriptedPrompt p;
    p.setToday(kToday);
    OverdueQuery f;
    // Listing and total match the opening test. The inserted unpaid row dated before kToday adds
    // neither a contract nor an amount.
    QCOMPARE(column(f.gridyuqi, 0), QStringList{"2"});
    QCOMPARE(f.Labeltotal->text(), QString("逾期金额合计：125000 元"));
    QVERIFY(!f.Labelinvalid->isHidden());
    QCOMPARE(f.Labelinvalid->text(), QString("2 条付款计划日期或金额无效"));
    f.show();
    QVERIFY(QTest::qWaitForWindowExposed(&f));
    clickRow(f.gridyuqi, 1);
    // Three planned payments plus the unreadable one, which is listed last and shown as stored
    // with the invalid mark.
    QCOMPARE(f.gridyuding->Rows(), 5);
    QCOMPARE(gridRow(f.gridyuding, 4), (QStringList{"2026/12/1", "100", "否", "无效"}));
    QV_VERIFY_PROMPTS(p);
}

void TestOverdueQuery::print_oneA4PagePerSelectedContract()
{
    TestDb db(true);
    // The office name printed on each letter; sampleLetter is given the same name so the images
    // match.
    WriteIni("OfficeName", "阳光花园售楼处");
    ScriptedPrompt p;
    p.setToday(kToday);
    OverdueQuery f;
    f.show();
    QVERIFY(QTest::qWaitForWindowExposed(&f));
    setAsOf(f, QDate(2027, 6, 1));
    f.cmdfind->click();
    QCOMPARE(column(f.gridyuqi, 0), (QStringList{"2", "3", "4"}));
    clickRow(f.gridyuqi, 1);
    // Ctrl-click adds contract 4 and leaves contract 3 unselected, so exactly two letters are
    // expected.
    clickRow(f.gridyuqi, 3, Qt::ControlModifier);
    QCOMPARE(f.selectedContracts().size(), 2);

    // The print must be scripted before the click, because the click raises it.
    p.expectPrint();
    f.cmdprint->click();
    QV_VERIFY_PROMPTS(p);
    // A single job holds both pages, one image per selected contract, in grid order.
    QCOMPARE(p.printJobs(), QStringList{"催款通知书"});
    QCOMPARE(p.printed().size(), 2);
    const OverdueLetter first = sampleLetter(2, "李秀英", "北京市海淀区中关村大街21号", "01010201", QDate(2026, 9, 8),
                                             "阳光花园售楼处");
    const OverdueLetter second = sampleLetter(4, "刘洋", "北京市海淀区中关村大街23号", "02010601", QDate(2026, 9, 22),
                                              "阳光花园售楼处");
    QCOMPARE(letterTexts(first).value(9), QString("人民币（大写）：贰拾伍万伍仟元整"));
    // Pixel-for-pixel equality with renderLetter, so any change to the letter layout shows here.
    QVERIFY(p.printed()[0] == renderLetter(first));
    QVERIFY(p.printed()[1] == renderLetter(second));

    // The pages as the printer gets them: one A4 page per letter, each the letter as drawn.
    QTemporaryDir dir;
    const QString pdf = dir.filePath("letters.pdf");
    {
        // The scoped printer is destroyed before the file is read, so the PDF is complete when
        // pdftoppm opens it. Full page on A4 keeps the image from being inset by margins.
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdf);
        printer.setFullPage(true);
        printer.setPageSize(QPageSize(QPageSize::A4));
        QVERIFY(paintPagesOnPrinter(printer, p.printed()));
    }
    QString problem;
    const QVector<QImage> pages = renderPdf(pdf, problem);
    QVERIFY2(problem.isEmpty(), qPrintable(problem));
    QCOMPARE(pages.size(), 2);
    for (int i = 0; i < 2; ++i) {
        const QImage& letter = p.printed()[i];
        // A two-pixel allowance absorbs rounding between the A4 size and the letter's pixel size
        // at kLetterDpi.
        QVERIFY2(qAbs(pages[i].width() - letter.width()) <= 2 && qAbs(pages[i].height() - letter.height()) <= 2,
                 qPrintable(QString("page %1 x %2").arg(pages[i].width()).arg(pages[i].height())));
        // Ink must cover more than 1/200 of the letter's area, so a blank page fails here before
        // the likeness check.
        QVERIFY(inkIn(pages[i], pages[i].rect()) > letter.width() * letter.height() / 200);
        const double alike = shareAlike(pages[i], letter);
        // At least 97% of the letter's pixels must reappear on the printed page.
        QVERIFY2(alike > 0.97, qPrintable(QString("only %1 of the letter's pixels stand on the page").arg(alike)));
    }
    // The two pages differ where the buyers do.
    QVERIFY(shareAlike(pages[0], p.printed()[1]) < 1.0);
}

void TestOverdueQuery::print_nothingSelected()
{
    TestDb db(true);
    ScriptedPrompt p;
    p.setToday(kToday);
    OverdueQuery f;
    // Nothing is selected, so print stops at the message and renders no page.
    f.gridyuqi->clearSelection();
    p.expectMessage("请先在列表中选择要打印催款通知书的合同（按住 Ctrl 或 Shift 可选择多份）。", vbExclamation, QString());
    f.cmdprint->click();
    QV_VERIFY_PROMPTS(p);
    QVERIFY(p.printed().isEmpty());
}

void TestOverdueQuery::letter_texts_data()
{
    QTest::addColumn<QString>("office");
    QTest::addColumn<QString>("buyer");
    QTest::addColumn<QString>("expectedOffice");
    QTest::addColumn<QString>("expectedGreeting");
    QTest::newRow("default office") << "" << "张三" << "售楼处" << "张三：";
    // Only spaces counts as unset, like an empty value, and the default office name is used.
    QTest::newRow("blank office") << "  " << "张三" << "售楼处" << "张三：";
    // An empty buyer name gives the generic greeting instead of a name followed by the colon.
    QTest::newRow("office set, buyer row missing") << "阳光花园售楼处" << "" << "阳光花园售楼处" << "购房客户：";
}

void TestOverdueQuery::letter_texts()
{
    QFETCH(QString, office);
    QFETCH(QString, buyer);
    QFETCH(QString, expectedOffice);
    QFETCH(QString, expectedGreeting);
    TestDb db;
    // Writing nothing when the row's office is empty tests the unset case, while the spaces row
    // tests a stored blank value.
    if (!office.isEmpty()) WriteIni("OfficeName", office);
    OverdueLetter l;
    l.office = officeName();
    l.buyerName = buyer;
    l.buyerAddress = "北京市海淀区1号";
    l.unit = "01010101";
    l.contractId = 7;
    l.asOf = QDate(2026, 12, 13);
    l.lines = {{QDate(2026, 10, 1), *Currency::parse("1000.1")}, {QDate(2026, 11, 1), *Currency::parse("680.22")}};
    const QStringList t = letterTexts(l);
    QCOMPARE(t.value(0), expectedOffice);
    QCOMPARE(t.value(1), QString("催款通知书"));
    QCOMPARE(t.value(2), expectedGreeting);
    QCOMPARE(t.value(3), QString("地址：北京市海淀区1号"));
    QVERIFY(t.value(4).contains("楼盘编号 01010101，合同编号 7"));
    QVERIFY(t.value(4).contains("截至2026年12月13日"));
    // Lines are numbered from 1 and tab-separated, and amounts always show two decimals, so 1000.1
    // prints as 1000.10.
    QCOMPARE(t.mid(6, 2), (QStringList{"1\t2026年10月1日\t1000.10", "2\t2026年11月1日\t680.22"}));
    QCOMPARE(t.value(8), QString("合计：1680.32 元"));
    QCOMPARE(t.value(9), QString("人民币（大写）：壹仟陆佰捌拾元零叁角贰分"));
    QCOMPARE(t.value(11), expectedOffice + "（签章）：");
    QCOMPARE(t.value(12), QString("2026年12月13日"));
}

void TestOverdueQuery::mainWindow_statusBar()
{
    TestDb db(true);
    ScriptedPrompt p;
    p.setToday(kToday);
    CurrentDb();
    // Level "3" is shown as an ordinary user. Both globals are cleared at the end so later tests
    // do not inherit a logged-in user.
    CurrentUserName = "admin";
    CurrentUserLevel = "3";
    MainWindow main;
    main.show();
    QVERIFY(QTest::qWaitForWindowExposed(&main));
    QCOMPARE(main.lblUser->text(), QString("用户：admin"));
    QCOMPARE(main.lblClass->text(), QString("类别：普通用户"));
    QCOMPARE(main.cmdOverdue->text(), QString("逾期合同 1 份"));
    QVERIFY(main.statusBar()->isVisible());

    // Another instalment falls due unpaid; the count follows when the overdue screen lists everything.
    CurrentDb().ExeSql("insert into 预计付款 values (3, '2026-12-01', 1000, '否')");
    QCOMPARE(main.cmdOverdue->text(), QString("逾期合同 1 份"));
    // Clicking the count opens the overdue screen, which an ordinary user may open.
    QTest::mouseClick(main.cmdOverdue, Qt::LeftButton);
    // The screen is found among the top-level widgets; QPointer makes QVERIFY fail cleanly if none
    // is visible.
    QPointer<OverdueQuery> screen;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* s = qobject_cast<OverdueQuery*>(w); s && s->isVisible()) screen = s;
    QVERIFY(screen);
    // The heading row plus contracts 2 and 3.
    QCOMPARE(screen->gridyuqi->Rows(), 3);
    // Opening the screen with default criteria as of kToday emitted the new count, and the button
    // shows it.
    QCOMPARE(main.cmdOverdue->text(), QString("逾期合同 2 份"));
    screen->close();
    CurrentUserName.clear();
    CurrentUserLevel.clear();
    QV_VERIFY_PROMPTS(p);
}

QTEST_MAIN(TestOverdueQuery)
#include "test_overduequery.moc"
