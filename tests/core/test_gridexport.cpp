// The list actions every grid offers: the context menu by right click and by the Menu key, Ctrl+C
// as tab-separated text, the export of what the grid shows (its column order, hidden columns left
// out, kinds from the schema), the progress and 取消 of long lists, the failure message, and the
// printout with its headers repeated on every page (read back with pdftotext).
#include "controls/uctlgrid.h"
#include "core/appservices.h"
#include "core/flexgrid.h"
#include "core/gridexport.h"
#include "support/outsidereader.h"
#include "support/scriptedprompt.h"
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QHeaderView>
#include <QJsonArray>
#include <QJsonObject>
#include <QMenu>
#include <QPrinter>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <QtTest>

using namespace qv;
using qv::test::ScriptedPrompt;

namespace {

// Answers the save dialog with a chosen path, and the progress dialog with 取消 after `cancelAt`.
class ScriptedExportUi : public ExportUi {
public:
    ScriptedExportUi() { setExportUi(this); }
    ~ScriptedExportUi() override { setExportUi(nullptr); }
    std::optional<QString> answer;
    QString suggested;
    qint64 cancelAt = -1;
    int progressShown = 0;
    bool landscape = false;
    QString pdf;   // where a preview's pages are printed

    std::optional<QString> saveFileName(const QString&, const QString& s, const QString&) override
    {
        suggested = s;
        return answer;
    }
    std::unique_ptr<ExportProgress> progress(const QString&, qint64) override
    {
        ++progressShown;
        struct P : ExportProgress {
            qint64 at;
            bool update(qint64 done, qint64) override { return at < 0 || done < at; }
        };
        auto p = std::make_unique<P>();
        p->at = cancelAt;
        return p;
    }
    void printPreview(const QString&, bool l, const std::function<void(QPrinter&)>& paint) override
    {
        landscape = l;
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdf);
        printer.setPageSize(QPageSize(QPageSize::A4));
        printer.setPageOrientation(l ? QPageLayout::Landscape : QPageLayout::Portrait);
        paint(printer);
    }
};

// A grid as the contract query fills it: stored fields by name, in a window with a caption.
struct Screen {
    QWidget window;
    FlexGrid* grid = new FlexGrid(&window);
    explicit Screen(int rows)
    {
        window.setWindowTitle(QStringLiteral("合同查询-") + EditionLabel());
        window.resize(900, 500);
        grid->resize(880, 480);
        grid->setCols(4);
        grid->setRows(rows + 1);
        const char* heads[] = {"合同编号", "楼盘编号", "单位价格", "合同日期"};
        const char* fields[] = {"Pct_ID", "Pct_houseID", "Pct_price", "Pct_pactdate"};
        FlexGrid::Batch batch(*grid);
        for (int c = 0; c < 4; ++c) {
            grid->setTextMatrix(0, c, QString::fromUtf8(heads[c]));
            grid->setColumnField(c, QString::fromLatin1(fields[c]));
        }
        for (int r = 1; r <= rows; ++r) {
            grid->setTextMatrix(r, 0, QString::number(r));
            grid->setTextMatrix(r, 1, QString("0101%1").arg(r, 4, 10, QLatin1Char('0')));
            grid->setTextMatrix(r, 2, QString::number(4000 + r) + ".5");
            grid->setTextMatrix(r, 3, QString("2026/9/%1").arg(r % 28 + 1));
        }
    }
};

QString pdfText(const QString& pdf, int page)
{
    QProcess p;
    p.start("pdftotext", {"-layout", "-f", QString::number(page), "-l", QString::number(page), pdf, "-"});
    p.waitForFinished(30000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

}  // namespace

class TestGridExport : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void menuByRightClickAndMenuKey();
    void uctlGridHasTheActions();
    void treeListGetsTheMenu();
    void copySelectionAsTabs();
    void exportsWhatTheGridShows();
    void defaultNameAndLastFolder();
    void progressOnlyForLongLists_data();
    void progressOnlyForLongLists();
    void failureIsShownWithPath();
    void printRepeatsHeaders();

private:
    QTemporaryDir* dir_ = nullptr;
};

void TestGridExport::init()
{
    dir_ = new QTemporaryDir;
    setAppFolderForTests(dir_->path());   // the remembered folder goes to this ini file
}

void TestGridExport::cleanup()
{
    setAppFolderForTests(QString());
    delete dir_;
}

void TestGridExport::menuByRightClickAndMenuKey()
{
    Screen s(5);
    s.window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&s.window));
    QMenu* menu = s.grid->listMenu();
    QStringList captions;
    for (QAction* a : menu->actions()) captions << a->text();
    QCOMPARE(captions, (QStringList{"导出到Excel...", "导出为CSV...", "复制", "打印..."}));
    QCOMPARE(s.grid->listActions()->copy->shortcut(), QKeySequence(QKeySequence::Copy));

    // A right click on row 3 selects it and opens the menu there.
    const QRect cell = s.grid->visualRect(s.grid->model()->index(2, 1));
    const QPoint local = s.grid->viewport()->mapTo(s.grid, cell.center());
    QContextMenuEvent click(QContextMenuEvent::Mouse, local, s.grid->mapToGlobal(local));
    QApplication::sendEvent(s.grid->viewport(), &click);
    QTRY_VERIFY(menu->isVisible());
    QCOMPARE(s.grid->Row(), 3);
    QCOMPARE(s.grid->currentIndex().row(), 2);
    menu->hide();

    // The Menu key opens it too, without moving the current row.
    QContextMenuEvent key(QContextMenuEvent::Keyboard, QPoint(0, 0), s.grid->mapToGlobal(QPoint(0, 0)));
    QApplication::sendEvent(s.grid, &key);
    QTRY_VERIFY(menu->isVisible());
    QCOMPARE(s.grid->Row(), 3);
    menu->hide();
}

void TestGridExport::uctlGridHasTheActions()
{
    uctlGrid g;
    QStringList names;
    for (QAction* a : g.mnu_->actions()) names << a->objectName();
    // The control's own items first, then the list actions.
    QCOMPARE(names.mid(names.size() - 4), (QStringList{"mnuExportExcel", "mnuExportCsv", "mnuCopy", "mnuPrint"}));
    QVERIFY(names.contains("mnu_Find"));
}

void TestGridExport::treeListGetsTheMenu()
{
    // The user screen's list is a tree widget, without a menu of its own.
    ScriptedPrompt prompts;
    ScriptedExportUi ui;
    QWidget window;
    window.setWindowTitle(QStringLiteral("用户管理"));
    auto* tree = new QTreeWidget(&window);
    tree->setHeaderLabels({"用户名", "密码", "用户级别"});
    new QTreeWidgetItem(tree, QStringList{"admin", "******", "超级管理员"});
    new QTreeWidgetItem(tree, QStringList{"0123", "******", "普通用户"});
    tree->header()->hideSection(1);
    GridListActions* actions = attachListMenu(tree);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    auto* menu = tree->findChild<QMenu*>("mnuGridList");
    QVERIFY(menu);
    emit tree->customContextMenuRequested(tree->visualItemRect(tree->topLevelItem(1)).center());
    QTRY_VERIFY(menu->isVisible());
    QCOMPARE(tree->currentItem(), tree->topLevelItem(1));
    menu->hide();
    ui.answer = dir_->filePath("users.csv");
    actions->exportCsv->trigger();
    const QJsonArray rows = qv::test::readCsv(*ui.answer).object()["rows"].toArray();
    QCOMPARE(rows.size(), 3);
    QCOMPARE(rows[0].toArray().size(), 2);   // the hidden column stays out
    QCOMPARE(rows[2].toArray()[0].toString(), QStringLiteral("0123"));
    QCOMPARE(QFileInfo(ui.suggested).fileName(), QStringLiteral("用户管理-20261212.csv"));
    QV_VERIFY_PROMPTS(prompts);
}

void TestGridExport::copySelectionAsTabs()
{
    Screen s(4);
    s.grid->setTextMatrix(2, 1, QStringLiteral("有\t制表\n换行"));
    s.grid->setTextMatrix(2, 3, QStringLiteral("说\"明\""));
    s.window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&s.window));
    s.grid->setFocus();
    // Screen order, not model order: the date column dragged to the front.
    s.grid->horizontalHeader()->moveSection(3, 0);
    s.grid->setSelectionMode(QAbstractItemView::ExtendedSelection);
    s.grid->selectionModel()->select(QItemSelection(s.grid->model()->index(1, 0), s.grid->model()->index(2, 3)),
                                     QItemSelectionModel::ClearAndSelect);
    QApplication::clipboard()->clear();
    QTest::keyClick(s.grid, Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(QApplication::clipboard()->text(),
             QStringLiteral("\"说\"\"明\"\"\"\t2\t\"有\t制表\n换行\"\t4002.5\r\n"
                            "2026/9/4\t3\t01010003\t4003.5\r\n"));

    // The menu's 复制 copies the same; the default single-row selection gives one row.
    s.grid->setSelectionMode(QAbstractItemView::SingleSelection);
    s.grid->setRow(4);
    s.grid->listActions()->copy->trigger();
    QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("2026/9/5\t4\t01010004\t4004.5\r\n"));
}

void TestGridExport::exportsWhatTheGridShows()
{
    ScriptedPrompt prompts;
    ScriptedExportUi ui;
    Screen s(3);
    s.grid->horizontalHeader()->moveSection(2, 0);   // 单位价格 first on screen
    s.grid->setColumnHidden(3, true);                // the date column hidden
    ui.answer = dir_->filePath("合同");              // no suffix typed: the format's is added
    s.grid->listActions()->exportExcel->trigger();
    const QString path = dir_->filePath("合同.xlsx");
    QVERIFY(QFileInfo::exists(path));
    const QJsonObject book = qv::test::readXlsx(path).object();
    QCOMPARE(book["title"].toString(), QStringLiteral("合同查询"));
    const QJsonArray rows = book["rows"].toArray();
    QCOMPARE(rows.size(), 4);
    QStringList header;
    for (const auto& c : rows[0].toArray()) header << c.toObject()["v"].toString();
    QCOMPARE(header, (QStringList{"单位价格", "合同编号", "楼盘编号"}));
    const QJsonArray first = rows[1].toArray();
    QCOMPARE(first[0].toObject()["t"].toString(), QStringLiteral("n"));   // an amount, from Pct_price
    QCOMPARE(first[0].toObject()["v"].toDouble(), 4001.5);
    QCOMPARE(first[1].toObject()["t"].toString(), QStringLiteral("s"));   // the contract number stays text
    QCOMPARE(first[1].toObject()["v"].toString(), QStringLiteral("1"));
    QCOMPARE(first[2].toObject()["v"].toString(), QStringLiteral("01010001"));

    // A column the screen declares wins over the field; the CSV carries the same columns.
    s.grid->setColumnKind(0, ExportKind::Integer);
    ui.answer = dir_->filePath("合同.csv");
    s.grid->listActions()->exportCsv->trigger();
    const QJsonArray csv = qv::test::readCsv(dir_->filePath("合同.csv")).object()["rows"].toArray();
    QCOMPARE(csv[0].toArray().size(), 3);
    QCOMPARE(csv[3].toArray()[2].toString(), QStringLiteral("01010003"));
    QCOMPARE(s.grid->columnKinds()[0], ExportKind::Integer);
    QCOMPARE(s.grid->columnKinds()[3], ExportKind::Date);
    QV_VERIFY_PROMPTS(prompts);
}

void TestGridExport::defaultNameAndLastFolder()
{
    ScriptedPrompt prompts;   // today is 2026/12/12
    ScriptedExportUi ui;
    Screen s(2);
    ui.answer = std::nullopt;   // the user cancels the dialog: nothing is written
    s.grid->listActions()->exportExcel->trigger();
    QCOMPARE(QFileInfo(ui.suggested).fileName(), QStringLiteral("合同查询-20261212.xlsx"));

    QDir(dir_->path()).mkdir("reports");
    ui.answer = dir_->filePath("reports/week.csv");
    s.grid->listActions()->exportCsv->trigger();
    QVERIFY(QFileInfo::exists(*ui.answer));
    ui.answer = std::nullopt;
    s.grid->listActions()->exportCsv->trigger();
    QCOMPARE(ui.suggested, QDir(dir_->filePath("reports")).filePath("合同查询-20261212.csv"));
    QV_VERIFY_PROMPTS(prompts);
}

void TestGridExport::progressOnlyForLongLists_data()
{
    QTest::addColumn<int>("rows");
    QTest::addColumn<qint64>("cancelAt");
    QTest::addColumn<int>("progressShown");
    QTest::addColumn<bool>("written");
    QTest::newRow("10,000 rows: no progress") << 10000 << qint64(-1) << 0 << true;
    QTest::newRow("10,001 rows: progress, finished") << 10001 << qint64(-1) << 1 << true;
    QTest::newRow("10,001 rows: cancelled") << 10001 << qint64(3000) << 1 << false;
}

void TestGridExport::progressOnlyForLongLists()
{
    QFETCH(int, rows);
    QFETCH(qint64, cancelAt);
    QFETCH(int, progressShown);
    QFETCH(bool, written);
    ScriptedPrompt prompts;
    ScriptedExportUi ui;
    Screen s(rows);
    ui.cancelAt = cancelAt;
    ui.answer = dir_->filePath("long.xlsx");
    s.grid->listActions()->exportExcel->trigger();
    QCOMPARE(ui.progressShown, progressShown);
    QCOMPARE(QFileInfo::exists(*ui.answer), written);
    // Nothing but the ini file: no temporary file left either way.
    QStringList left = QDir(dir_->path()).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
    left.removeAll("UserDefault.ini");
    QCOMPARE(left, written ? QStringList{"long.xlsx"} : QStringList{});
    QV_VERIFY_PROMPTS(prompts);
}

void TestGridExport::failureIsShownWithPath()
{
    ScriptedPrompt prompts;
    ScriptedExportUi ui;
    Screen s(2);
    const QString folder = dir_->filePath("gone");
    ui.answer = folder + "/list.xlsx";
    prompts.expectMessage(QStringLiteral("无法保存文件“%1”：文件夹“%2”不存在。")
                              .arg(QDir::toNativeSeparators(*ui.answer), QDir::toNativeSeparators(folder)),
                          vbExclamation, std::nullopt);
    s.grid->listActions()->exportExcel->trigger();
    QV_VERIFY_PROMPTS(prompts);
    QVERIFY(!QFileInfo::exists(folder));
}

void TestGridExport::printRepeatsHeaders()
{
    ScriptedPrompt prompts;
    ScriptedExportUi ui;
    Screen s(150);
    s.grid->setListCriteria(QStringLiteral("合同日期：2026/9/1 - 2026/9/30"));
    ui.pdf = dir_->filePath("list.pdf");
    s.grid->listActions()->print->trigger();
    QVERIFY(QFileInfo::exists(ui.pdf));
    QVERIFY(!ui.landscape);   // four columns fit a portrait page
    const QString page1 = pdfText(ui.pdf, 1);
    const QString page2 = pdfText(ui.pdf, 2);
    for (const QString& page : {page1, page2}) {
        for (const char* h : {"合同编号", "楼盘编号", "单位价格", "合同日期", "合同查询", "打印日期：2026/12/12"})
            QVERIFY2(page.contains(QString::fromUtf8(h)), qPrintable(QString::fromUtf8(h) + " missing:\n" + page));
        QVERIFY(page.contains(QStringLiteral("查询条件：合同日期：2026/9/1 - 2026/9/30")));
    }
    QVERIFY(page1.contains(QStringLiteral("01010001")));
    QVERIFY(!page2.contains(QStringLiteral("01010001")));
    QVERIFY(page2.contains(QStringLiteral("第 2 页")));
    const QString total = page1.section(QStringLiteral("共 "), 1).section(' ', 0, 0);
    QVERIFY2(total.toInt() >= 2, qPrintable(page1));
    QVERIFY(pdfText(ui.pdf, total.toInt()).contains(QStringLiteral("01010150")));   // the last row on the last page

    // A grid wider than a portrait page is printed landscape.
    for (int c = 0; c < 4; ++c) s.grid->setColumnWidth(c, 260);
    s.grid->listActions()->print->trigger();
    QVERIFY(ui.landscape);
    QV_VERIFY_PROMPTS(prompts);
}

QTEST_MAIN(TestGridExport)
#include "test_gridexport.moc"
