// Importing unit types, units and customers from files written by real spreadsheet writers.
#include "core/db/currentdb.h"
#include "core/db/dberror.h"
#include "model/schema.h"
#include "services/dataimport.h"
#include "support/testdb.h"
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

using namespace qv;
using qv::test::TestDb;
using O = ImportRow::Outcome;

namespace {
// The files are made once per run by tests/services/import_files.py (openpyxl and Python's csv module).
QString filesFolder()
{
    // Static, so the files are generated once per process and the directory lives until exit for
    // every test.
    static QTemporaryDir dir;
    static bool made = false;
    if (!made) {
        QProcess p;
        // The generator script is found through QUVELA_SOURCE_DIR and writes into the temporary
        // directory.
        p.start("/usr/bin/python3", {QString(qgetenv("QUVELA_SOURCE_DIR")) + "/tests/services/import_files.py", dir.path()});
        p.waitForFinished(60000);
        // A non-zero exit aborts the whole run with the script's error output, because no test can
        // work without its files.
        if (p.exitCode() != 0) qFatal("import_files.py failed: %s", p.readAllStandardError().constData());
        made = true;
    }
    return dir.path() + "/";
}

// Builds a plan only; nothing is written until applyImport.
ImportPlan plan(ImportTarget target, const QString& file, bool update = false)
{
    ImportOptions o;
    o.target = target;
    o.path = filesFolder() + file;
    o.updateExisting = update;
    return planImport(CurrentDb(), o);
}

// Looks rows up by their number in the file, not their place in the plan; returns null when the
// row is absent.
const ImportRow* rowNumbered(const ImportPlan& p, int n)
{
    for (const auto& r : p.rows)
        if (r.rowNumber == n) return &r;
    return nullptr;
}

// Reads the first column of the first row, so it is used with count(*) queries.
qint64 count(const QString& sql)
{
    return CurrentDb().OpenRecordset(sql)->value(0).toLongLong();
}

QString one(const QString& sql, const QVariantList& params)
{
    auto rs = CurrentDb().OpenRecordset(sql, params);
    // A missing row shows as "(no row)" in the comparison rather than an empty string.
    return rs->RecordCount() ? rs->text(0) : QString("(no row)");
}

// Each row of a file: its outcome and a piece of its reason (empty when accepted).
void expectRows(const ImportPlan& p, const QVector<std::tuple<int, O, QString>>& expected)
{
    // Checking the size first makes any extra or missing row fail.
    QCOMPARE(p.rows.size(), expected.size());
    for (const auto& [n, outcome, reason] : expected) {
        const ImportRow* r = rowNumbered(p, n);
        QVERIFY2(r, qPrintable(QString("row %1 missing").arg(n)));
        QVERIFY2(r->outcome == outcome,
                 qPrintable(QString("row %1: %2 (%3)").arg(n).arg(outcomeText(r->outcome), r->reason)));
        // An empty reason is contained in any text, so accepted rows pass whatever their reason
        // holds.
        QVERIFY2(r->reason.contains(reason), qPrintable(QString("row %1: %2").arg(n).arg(r->reason)));
    }
}
}  // namespace

class TestDataImport : public QObject {
    Q_OBJECT
private slots:
    // The files are generated before the first test, so the script's run time is not charged to
    // any test.
    void initTestCase() { filesFolder(); }

    void csvEncodingIsDetected()
    {
        // A leading byte-order mark, valid UTF-8 without the mark and bytes invalid as UTF-8 give
        // the three answers.
        QCOMPARE(detectCsvEncoding("\xEF\xBB\xBF\xE5\xA7\x93"), QString("UTF-8"));
        QCOMPARE(detectCsvEncoding("\xE5\xA7\x93\xE5\x90\x8D"), QString("UTF-8"));   // 姓名 without a mark
        QCOMPARE(detectCsvEncoding("\xD0\xD5\xC3\xFB"), QString("GB18030"));          // 姓名 as GB18030
    }

    void headersMapByTheScreensCaptions()
    {
        const QVector<int> m = automaticMapping(ImportTarget::UnitTypes, {"简介", " 户型编号：", "房型", "建筑面积", "x"});
        // The padded caption with a full-width colon is still matched; -1 marks a place left
        // unmapped.
        QCOMPARE(m, QVector<int>({1, 3, -1, 2, 0}));
    }

    void unitTypesFromXlsx()
    {
        TestDb t(true);
        const ImportPlan p = plan(ImportTarget::UnitTypes, "unittypes.xlsx");
        // Numbering starts at 2 because row 1 holds the captions; a key already in the file or the
        // table is refused unless updating was ticked.
        expectRows(p, {{2, O::Add, ""},
                       {3, O::Unchanged, ""},
                       {4, O::Refused, "更新已有记录"},
                       {5, O::Refused, "建筑面积请输入数字"},
                       {6, O::Refused, "户型编号不能为空"},
                       {7, O::Refused, "公式"},
                       {8, O::Add, ""},
                       {9, O::Refused, "房型应为"},
                       {10, O::Refused, "与文件第2行的户型编号重复"}});
        // Only the rows planned as Add are written.
        const ImportResult r = applyImport(CurrentDb(), p);
        QCOMPARE(r.added, 2);
        // The stored text keeps the spaces inside the value.
        QCOMPARE(one("select Hst_type from 户型 where Hst_ID = ?", {"E3"}), QString("复    式"));
        QCOMPARE(one("select Hst_usearea from 户型 where Hst_ID = ?", {"D1"}), QString("80.25"));
        QCOMPARE(one("select Hst_picture from 户型 where Hst_ID = ?", {"D1"}), QString("D1"));
        // Each added row gets its own audit record.
        QCOMPARE(count("select count(*) from 操作日志 where log_action = '新增' and log_table = '户型'"), 2);

        // Ticked, the row that differs is updated; the fields the file leaves out keep their values.
        const ImportPlan again = plan(ImportTarget::UnitTypes, "unittypes.xlsx", true);
        QCOMPARE(rowNumbered(again, 4)->outcome, O::Update);
        QCOMPARE(rowNumbered(again, 2)->outcome, O::Unchanged);
        applyImport(CurrentDb(), again);
        QCOMPARE(one("select Hst_buildarea from 户型 where Hst_ID = ?", {"A2"}), QString("70"));
        // The change record names the field with its old and new value.
        QCOMPARE(one("select log_changes from 操作日志 where log_action = '修改' and log_key = ?", {"A2"}),
                 QString("Hst_buildarea: 68.5 -> 70"));
    }

    void unitsFromXlsx()
    {
        TestDb t(true);
        const ImportPlan p = plan(ImportTarget::Units, "units.xlsx");
        expectRows(p, {{2, O::Add, ""},
                       {3, O::Refused, "户型编号“ZZ”不存在"},
                       {4, O::Refused, "00000000"},
                       {5, O::Refused, "报价请输入数字"},
                       {6, O::Add, ""},
                       {7, O::Refused, "更新已有记录"}});
        // The row's parsed values start with the unit number as text.
        QCOMPARE(rowNumbered(p, 2)->values.value(0).toString(), QString("03010101"));
        applyImport(CurrentDb(), p);
        QCOMPARE(one("select hos_hstid from 楼盘 where hos_id = ?", {"03010101"}), QString("A1"));
        // An amount with 15 significant digits is stored exactly.
        QCOMPARE(one("select hos_price from 楼盘 where hos_id = ?", {"03010104"}), QString("12345678901.2345"));
    }

    void customersFromXlsxRefuseIdentifiersStoredAsNumbers()
    {
        TestDb t(true);
        const ImportPlan p = plan(ImportTarget::Customers, "customers.xlsx");
        // Identifiers and phone numbers held in numeric cells are refused rather than turned into
        // digits.
        expectRows(p, {{2, O::Refused, "身份证号在文件中存为数字"},
                       {3, O::Refused, "手机在文件中存为数字"},
                       {4, O::Add, ""}});
        applyImport(CurrentDb(), p);
        QCOMPARE(one("select Hon_birthday from 客户资料 where Hon_ID = ?", {"110101199001011236"}), QString("1992/12/31"));
    }

    void customersFromCsv_data()
    {
        QTest::addColumn<QString>("file");
        QTest::newRow("utf-8 with mark") << "customers_utf8.csv";
        QTest::newRow("gb18030") << "customers_gb18030.csv";
    }
    void customersFromCsv()
    {
        QFETCH(QString, file);
        TestDb t(true);
        const ImportPlan p = plan(ImportTarget::Customers, file);
        expectRows(p, {{2, O::Add, ""},
                       {3, O::Refused, "出生日期不是有效的日期：2023/2/30"},
                       {4, O::Refused, "与文件第2行的身份证号重复"},
                       {5, O::Refused, "性别"},
                       {6, O::Refused, "公式"},
                       {7, O::Refused, "姓名超过255个字符"},
                       {8, O::Refused, "身份证号不能为空"},
                       {9, O::Refused, "更新已有记录"}});
        applyImport(CurrentDb(), p);
        // A quoted field keeps its comma, doubled quotes and line break.
        QCOMPARE(one("select Hon_memo from 客户资料 where Hon_ID = ?", {"220101198005060011"}),
                 QString("要, \"南\"向\n高层"));
        QCOMPARE(one("select Hon_name from 客户资料 where Hon_ID = ?", {"110108197000001001"}), QString("王建国"));

        // With updating ticked, the same file now updates the row that differs.
        applyImport(CurrentDb(), plan(ImportTarget::Customers, file, true));
        QCOMPARE(one("select Hon_name from 客户资料 where Hon_ID = ?", {"110108197000001001"}), QString("王建华"));
        // Columns the file does not have keep what the buyer's row held.
        QCOMPARE(one("select Hon_addr from 客户资料 where Hon_ID = ?", {"110108197000001001"}),
                 QString("北京市海淀区中关村大街20号"));
    }

    void aFailureWritesNothing()
    {
        TestDb t(true);
        const ImportPlan p = plan(ImportTarget::UnitTypes, "unittypes.xlsx");
        const qint64 before = count("select count(*) from 户型");
        // Another workstation registers one of the planned unit types before the import is written.
        t.otherWorkstation()->ExeSql("insert into 户型 values ('E3', 1, 1, '二室二厅', null, 'E3')");
        QVERIFY_THROWS_EXCEPTION(DbError, applyImport(CurrentDb(), p));
        // The only new row is the other workstation's; D1 and the audit records were rolled back
        // with the failed apply.
        QCOMPARE(count("select count(*) from 户型"), before + 1);
        QCOMPARE(count("select count(*) from 户型 where Hst_ID = 'D1'"), 0);
        QCOMPARE(count("select count(*) from 操作日志 where log_table = '户型'"), 0);
    }

    void reportListsRefusedRowsForReimport()
    {
        TestDb t(true);
        const ImportPlan p = plan(ImportTarget::Customers, "customers_utf8.csv");
        QTemporaryDir dir;
        const QString path = dir.path() + "/报告.csv";
        // The report is read back by Python's csv module with utf-8-sig, so it must carry a
        // readable mark and quoting.
        saveImportReport(p, path);
        QProcess py;
        py.start("/usr/bin/python3", {"-c",
                             "import csv,sys\n"
                             "rows=list(csv.reader(open(sys.argv[1],encoding='utf-8-sig',newline='')))\n"
                             "print(len(rows)); print(rows[0][0]); print(rows[2][0]+'|'+rows[2][3])",
                             path});
        py.waitForFinished(30000);
        const QStringList lines = QString::fromUtf8(py.readAllStandardOutput()).split('\n');
        // The report has two rows before the refused ones, the first of them the summary.
        QCOMPARE(lines.value(0), QString::number(2 + p.count(O::Refused)));
        QCOMPARE(lines.value(1), importSummary(p));
        QCOMPARE(lines.value(2), QString("3|220101198005060012"));

        // The same as a workbook, its identifiers kept as text.
        const QString book = dir.path() + "/报告.xlsx";
        saveImportReport(p, book);
        QProcess xl;
        xl.start("/usr/bin/python3", {"-c",
                                      "import openpyxl,sys\n"
                                      "ws=openpyxl.load_workbook(sys.argv[1]).active\n"
                                      "rows=list(ws.iter_rows(values_only=True))\n"
                                      "print(len(rows)); print(rows[1][0]); print(str(rows[2][0])+'|'+str(rows[2][3]))",
                                      book});
        xl.waitForFinished(30000);
        const QStringList got = QString::fromUtf8(xl.readAllStandardOutput()).split('\n');
        // The workbook has the same row count; its summary is read from the second row.
        QCOMPARE(got.value(0), QString::number(2 + p.count(O::Refused)));
        QCOMPARE(got.value(1), importSummary(p));
        QCOMPARE(got.value(2), QString("3|220101198005060012"));
    }

    void mappingWithoutTheKeyIsRefused()
    {
        // Only the mapping is checked here, so no sample data is needed.
        TestDb t;
        ImportOptions o;
        o.target = ImportTarget::Units;
        o.path = filesFolder() + "customers_utf8.csv";
        // A customer file mapped as units has no unit key column, so planning throws instead of
        // returning a plan.
        QVERIFY_THROWS_EXCEPTION(DbError, planImport(CurrentDb(), o));
    }
};

QTEST_MAIN(TestDataImport)
#include "test_dataimport.moc"
