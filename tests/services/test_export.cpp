// The list writer, checked by reading its files back with openpyxl and Python's csv module: every
// awkward cell keeps its text or becomes the number or date its column holds, the workbook has its
// header, frozen pane and filter, and a cancel or a failure leaves no file behind.
#include "services/export/export.h"
#include "support/outsidereader.h"
#include <QDir>
#include <QJsonArray>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QtTest>

using namespace qv;
using qv::test::readCsv;
using qv::test::readXlsx;

namespace {

// Serves rows from an in-memory table, one QStringList per row, so each test can state its cells
// directly.
class TableRows : public ExportRows {
public:
    explicit TableRows(QVector<QStringList> rows) : rows_(std::move(rows)) {}
    qint64 rowCount() const override { return rows_.size(); }
    // QStringList::value gives an empty string for a column past the end of a row, so a short row
    // reads as blank trailing cells. The row index itself is not range-checked.
    QString cell(qint64 row, int column) const override { return rows_[row].value(column); }

private:
    QVector<QStringList> rows_;
};

// Many rows of generated cells, none held in memory.
class CountingRows : public ExportRows {
public:
    explicit CountingRows(qint64 n) : n_(n) {}
    qint64 rowCount() const override { return n_; }
    QString cell(qint64 row, int column) const override
    {
        // Column 0 is the row index zero-padded to eight digits: row 24999 gives "00024999". Every
        // other column is row × 1.25 with two decimals: 24999 gives "31248.75". The padded text
        // checks that leading zeros survive a long write.
        return column == 0 ? QString("%1").arg(row, 8, 10, QLatin1Char('0')) : QString::number(row * 1.25, 'f', 2);
    }

private:
    qint64 n_;
};

// Builds a request with a fixed sheet name and no progress callback. The rows are held by address,
// so the ExportRows object must outlive every writeExport call made with this request.
ExportRequest request(const QString& path, ExportFormat format, const QVector<ExportColumn>& columns,
                      const ExportRows& rows)
{
    ExportRequest r;
    r.path = path;
    r.format = format;
    r.sheetName = QStringLiteral("合同查询");
    r.columns = columns;
    r.rows = &rows;
    return r;
}

QStringList filesIn(const QString& folder)
{
    // Lists hidden files as well, so a leftover hidden temporary beside the target would still
    // fail a check. Directories are excluded, which keeps the folder created by the failure test
    // out of the list.
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
}

}  // namespace

class TestExport : public QObject {
    Q_OBJECT
private slots:
    void awkwardCells_data();
    void awkwardCells();
    void workbookLayout();
    void csvLayout();
    void kindOfStoredField_data();
    void kindOfStoredField();
    void cancelLeavesNoFile_data();
    void cancelLeavesNoFile();
    void failureNamesPathAndReason_data();
    void failureNamesPathAndReason();
    void longListReportsProgressToTheEnd();
};

// Each row gives a cell's text and its column kind, then what the workbook must hold (openpyxl
// type, value, number format) and what the CSV must read back as.
void TestExport::awkwardCells_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("xlsxType");     // openpyxl's data_type; "" for an empty cell
    QTest::addColumn<QVariant>("xlsxValue");
    QTest::addColumn<QString>("xlsxFormat");   // "" when not checked
    QTest::addColumn<QString>("csvText");

    // The kinds are passed as int so the data columns need no registered enum type; awkwardCells
    // casts them back.
    const int text = int(ExportKind::Text), integer = int(ExportKind::Integer), number = int(ExportKind::Number),
              amount = int(ExportKind::Amount), date = int(ExportKind::Date);
    const QString longText = QString(5000, QChar(u'楼'));
    const QString tooLong = QString(40000, QChar(u'a'));
    const QString emoji = QStringLiteral("🏠 楼盘 😀");
    QTest::newRow("unit number with leading zero") << text << "01010101" << "s" << QVariant("01010101") << "@" << "01010101";
    QTest::newRow("18-digit ID card") << text << "110108197000001001" << "s" << QVariant("110108197000001001") << "" << "110108197000001001";
    QTest::newRow("ID card ending in X") << text << "11010819700000100X" << "s" << QVariant("11010819700000100X") << "" << "11010819700000100X";
    QTest::newRow("18 digits in a number column") << integer << "110108197000001001" << "s"
                                                  << QVariant("110108197000001001") << "" << "110108197000001001";
    QTest::newRow("receipt number 000042") << text << "000042" << "s" << QVariant("000042") << "" << "000042";
    // In the CSV, text that begins with =, + or @ is expected with an apostrophe prepended, while
    // the workbook keeps it as a plain string. A leading minus ("-5") is expected unchanged in
    // both.
    QTest::newRow("formula text") << text << "=1+1" << "s" << QVariant("=1+1") << "" << "'=1+1";
    QTest::newRow("telephone with plus") << text << "+86 10 6231" << "s" << QVariant("+86 10 6231") << "" << "'+86 10 6231";
    QTest::newRow("at sign command") << text << "@SUM(A1)" << "s" << QVariant("@SUM(A1)") << "" << "'@SUM(A1)";
    QTest::newRow("negative number as text") << text << "-5" << "s" << QVariant("-5") << "" << "-5";
    QTest::newRow("empty") << text << "" << "" << QVariant() << "" << "";
    QTest::newRow("null") << text << QString() << "" << QVariant() << "" << "";
    QTest::newRow("empty amount") << amount << "" << "" << QVariant() << "" << "";
    QTest::newRow("long Chinese text") << text << longText << "s" << QVariant(longText) << "" << longText;
    // The workbook cell is expected to be cut to kXlsxMaxCellChars characters, while the CSV keeps
    // all 40000.
    QTest::newRow("longer than a cell holds") << text << tooLong << "s" << QVariant(tooLong.left(kXlsxMaxCellChars))
                                              << "" << tooLong;
    QTest::newRow("emoji") << text << emoji << "s" << QVariant(emoji) << "" << emoji;
    QTest::newRow("comma quote newline") << text << "a,b \"c\"\nd" << "s" << QVariant("a,b \"c\"\nd") << "" << "a,b \"c\"\nd";
    // An Amount cell becomes a number formatted "#,##0.00". The CSV keeps the text as typed,
    // including the thousands separators in the next row.
    QTest::newRow("amount") << amount << "4430.5" << "n" << QVariant(4430.5) << "#,##0.00" << "4430.5";
    QTest::newRow("amount with separators") << amount << "1,234,567.25" << "n" << QVariant(1234567.25) << "#,##0.00"
                                            << "1,234,567.25";
    QTest::newRow("negative amount") << amount << "-0.01" << "n" << QVariant(-0.01) << "#,##0.00" << "-0.01";
    // Amount text that does not parse falls back to a string cell instead of failing the row.
    QTest::newRow("amount that is not a number") << amount << "待定" << "s" << QVariant("待定") << "" << "待定";
    QTest::newRow("area") << number << "89.9" << "n" << QVariant(89.9) << "General" << "89.9";
    QTest::newRow("whole number") << integer << "42" << "n" << QVariant(42) << "0" << "42";
    // Date cells are compared through the ISO text that the reader gives for a datetime. A date
    // and time keeps its seconds: "8:05:30" becomes "T08:05:30".
    QTest::newRow("date") << date << "2026/9/1" << "d" << QVariant("2026-09-01T00:00:00") << "yyyy/m/d" << "2026/9/1";
    QTest::newRow("date and time") << date << "2026/12/12 8:05:30" << "d" << QVariant("2026-12-12T08:05:30") << ""
                                   << "2026/12/12 8:05:30";
    // A date before the workbook's calendar, and the non-existent 30 February in the next row,
    // stay as text.
    QTest::newRow("date before Excel's calendar") << date << "1899/1/1" << "s" << QVariant("1899/1/1") << "" << "1899/1/1";
    QTest::newRow("not a date") << date << "2026/2/30" << "s" << QVariant("2026/2/30") << "" << "2026/2/30";
}

void TestExport::awkwardCells()
{
    QFETCH(int, kind);
    QFETCH(QString, text);
    QFETCH(QString, xlsxType);
    QFETCH(QVariant, xlsxValue);
    QFETCH(QString, xlsxFormat);
    QFETCH(QString, csvText);

    // The same one-row table goes to both formats. A second Text column holding "after" shows that
    // the awkward first cell does not spill into its neighbour.
    QTemporaryDir dir;
    const TableRows rows({{text, QStringLiteral("after")}});
    const QVector<ExportColumn> columns{{QStringLiteral("值"), ExportKind(kind)}, {QStringLiteral("后"), ExportKind::Text}};
    const QString xlsx = dir.filePath("list.xlsx");
    const QString csv = dir.filePath("list.csv");
    QCOMPARE(writeExport(request(xlsx, ExportFormat::Xlsx, columns, rows)), ExportOutcome::Written);
    QCOMPARE(writeExport(request(csv, ExportFormat::Csv, columns, rows)), ExportOutcome::Written);

    const QJsonObject book = readXlsx(xlsx).object();
    const QJsonArray data = book["rows"].toArray();
    // Two rows means the header plus the data row, so the cell under test is at row index 1.
    QCOMPARE(data.size(), 2);
    const QJsonObject cell = data[1].toArray()[0].toObject();
    if (xlsxType.isEmpty()) {
        // For an empty cell only a null value is required; its type is not checked.
        QVERIFY(cell["v"].isNull());
    } else {
        QCOMPARE(cell["t"].toString(), xlsxType);
        // Numbers are compared as doubles. Every other type, dates included, is compared through
        // its string form.
        if (xlsxType == "n") QCOMPARE(cell["v"].toDouble(), xlsxValue.toDouble());
        else QCOMPARE(cell["v"].toString(), xlsxValue.toString());
        if (!xlsxFormat.isEmpty()) QCOMPARE(cell["f"].toString(), xlsxFormat);
    }
    // The cell after it is untouched by whatever the awkward one held.
    QCOMPARE(data[1].toArray()[1].toObject()["v"].toString(), QStringLiteral("after"));

    const QJsonArray csvRows = readCsv(csv).object()["rows"].toArray();
    QCOMPARE(csvRows.size(), 2);
    QCOMPARE(csvRows[1].toArray()[0].toString(), csvText);
    QCOMPARE(csvRows[1].toArray()[1].toString(), QStringLiteral("after"));
}

void TestExport::workbookLayout()
{
    QTemporaryDir dir;
    const TableRows rows({{"01010101", "4430", "2026/9/1"}, {"01010102", "4430.5", "2026/9/2"}});
    const QVector<ExportColumn> columns{{QStringLiteral("楼盘编号"), ExportKind::Text, 20},
                                        {QStringLiteral("单位报价"), ExportKind::Amount, 9},
                                        {QStringLiteral("合同日期"), ExportKind::Date, 12}};
    ExportRequest r = request(dir.filePath("b.xlsx"), ExportFormat::Xlsx, columns, rows);
    // Expected sheet name, traced: the outer apostrophes are dropped, "/" becomes "_", and each of
    // "[", "]", ":", "*" and "?" becomes "_". The result is "合同_查询_1____".
    r.sheetName = QStringLiteral("'合同/查询[1]:*?'");   // characters a sheet name cannot hold
    QCOMPARE(writeExport(r), ExportOutcome::Written);
    const QJsonObject book = readXlsx(r.path).object();
    QCOMPARE(book["sheets"].toInt(), 1);
    QCOMPARE(book["title"].toString(), QStringLiteral("合同_查询_1____"));
    // A freeze at A2 keeps the header row visible. The filter A1:C3 spans the three columns and
    // the header plus two data rows.
    QCOMPARE(book["freeze"].toString(), QStringLiteral("A2"));
    QCOMPARE(book["filter"].toString(), QStringLiteral("A1:C3"));
    const QJsonArray header = book["rows"].toArray()[0].toArray();
    QCOMPARE(header.size(), 3);
    for (int c = 0; c < 3; ++c) {
        QCOMPARE(header[c].toObject()["v"].toString(), columns[c].header);
        QVERIFY(header[c].toObject()["b"].toBool());
    }
    // Only the header row is bold; the first data cell is checked to be plain.
    QVERIFY(!book["rows"].toArray()[1].toArray()[0].toObject()["b"].toBool());
    const QJsonArray widths = book["widths"].toArray();
    // The widths come from each ExportColumn's third value (20 against 9), so only their order is
    // checked, not an exact scale.
    QVERIFY2(widths[0].toDouble() > widths[1].toDouble(), "the wider grid column is the wider sheet column");
    // Only the target file remains in the folder after a successful write.
    QVERIFY(filesIn(dir.path()) == QStringList{"b.xlsx"});   // no temporary file stays

    // A sheet name longer than Excel allows is cut to 31 characters.
    r.sheetName = QString(40, QChar(u'长'));
    QCOMPARE(writeExport(r), ExportOutcome::Written);
    QCOMPARE(readXlsx(r.path).object()["title"].toString(), QString(31, QChar(u'长')));
}

void TestExport::csvLayout()
{
    QTemporaryDir dir;
    const TableRows rows({{"01010101", "4430"}, {"", "x"}});
    const QVector<ExportColumn> columns{{QStringLiteral("楼盘,编号"), ExportKind::Text},
                                        {QStringLiteral("报\"价\""), ExportKind::Amount}};
    const QString path = dir.filePath("c.csv");
    QCOMPARE(writeExport(request(path, ExportFormat::Csv, columns, rows)), ExportOutcome::Written);
    const QJsonObject f = readCsv(path).object();
    // The file must start with a byte order mark and end every line with CRLF. No line feed may
    // appear outside a CR pair.
    QVERIFY(f["bom"].toBool());
    QVERIFY(f["crlf"].toBool());
    QCOMPARE(f["bareLf"].toInt(), 0);
    const QJsonArray r = f["rows"].toArray();
    QCOMPARE(r.size(), 3);
    QCOMPARE(r[0].toArray()[0].toString(), QStringLiteral("楼盘,编号"));
    QCOMPARE(r[0].toArray()[1].toString(), QStringLiteral("报\"价\""));
    // The blank first cell of the last row reads back as an empty string, not as a missing field.
    QCOMPARE(r[2].toArray()[0].toString(), QString(""));
    // The exact bytes of the quoted header, as RFC 4180 spells them.
    QFile raw(path);
    QVERIFY(raw.open(QIODevice::ReadOnly));
    // The header fields are quoted because they hold a comma and quotes. Inner quotes are doubled
    // and the line ends in CRLF, with the byte order mark before it.
    QVERIFY(raw.readLine().startsWith(QByteArray("\xEF\xBB\xBF\"楼盘,编号\",\"报\"\"价\"\"\"\r\n")));
}

// The kind is looked up by stored field name, in any case. Pct_ID is an integer column yet exports
// as Text, and a name not in the lookup ("合计") falls back to Text.
void TestExport::kindOfStoredField_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<int>("kind");
    QTest::newRow("unit number") << "hos_id" << int(ExportKind::Text);
    QTest::newRow("contract number stored as integer") << "Pct_ID" << int(ExportKind::Text);
    QTest::newRow("contract reference in collections") << "icm_pactid" << int(ExportKind::Text);
    QTest::newRow("receipt number of fees") << "fee_ID" << int(ExportKind::Text);
    QTest::newRow("ID card") << "Sal_idcard" << int(ExportKind::Text);
    QTest::newRow("mobile") << "Hon_handset" << int(ExportKind::Text);
    QTest::newRow("price") << "hos_price" << int(ExportKind::Amount);
    QTest::newRow("collected amount") << "icm_money" << int(ExportKind::Amount);
    QTest::newRow("area") << "Hst_buildarea" << int(ExportKind::Number);
    QTest::newRow("discount") << "Pct_discount" << int(ExportKind::Number);
    QTest::newRow("contract date") << "Pct_pactdate" << int(ExportKind::Date);
    QTest::newRow("user class") << "UserLevel" << int(ExportKind::Integer);
    QTest::newRow("name any case") << "HOS_PRICE" << int(ExportKind::Amount);
    QTest::newRow("not a stored column") << "合计" << int(ExportKind::Text);
}

void TestExport::kindOfStoredField()
{
    QFETCH(QString, field);
    QFETCH(int, kind);
    QCOMPARE(int(exportKindOfField(field)), kind);
}

void TestExport::cancelLeavesNoFile_data()
{
    QTest::addColumn<int>("format");
    // earlierFile puts a file at the target before the write, to show that a cancelled write
    // leaves it untouched.
    QTest::addColumn<bool>("earlierFile");
    QTest::newRow("xlsx, new name") << int(ExportFormat::Xlsx) << false;
    QTest::newRow("xlsx, over an earlier file") << int(ExportFormat::Xlsx) << true;
    QTest::newRow("csv, new name") << int(ExportFormat::Csv) << false;
    QTest::newRow("csv, over an earlier file") << int(ExportFormat::Csv) << true;
}

void TestExport::cancelLeavesNoFile()
{
    QFETCH(int, format);
    QFETCH(bool, earlierFile);
    QTemporaryDir dir;
    const QString path = dir.filePath("list." + exportSuffix(ExportFormat(format)));
    if (earlierFile) {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("earlier");
    }
    // 20000 rows means the cancel at 5000 lands well before the end.
    const CountingRows rows(20000);
    ExportRequest r = request(path, ExportFormat(format), {{"编号", ExportKind::Text}, {"金额", ExportKind::Amount}}, rows);
    qint64 seen = -1;
    // The callback returns false once done reaches 5000. If the writer kept reporting after that,
    // seen would end above 5000. The check at 273 therefore shows both that 5000 was reported and
    // that nothing later was.
    r.progress = [&seen](qint64 done, qint64) {
        seen = done;
        return done < 5000;   // the user presses 取消 part way
    };
    QCOMPARE(writeExport(r), ExportOutcome::Cancelled);
    QCOMPARE(seen, 5000);
    // Over an earlier file, it must be the only file and keep its old bytes. With a new name, the
    // folder must be empty.
    if (earlierFile) {
        QCOMPARE(filesIn(dir.path()), QStringList{QFileInfo(path).fileName()});
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), QByteArray("earlier"));
    } else {
        QCOMPARE(filesIn(dir.path()), QStringList{});
    }
}

void TestExport::failureNamesPathAndReason_data()
{
    QTest::addColumn<int>("format");
    QTest::addColumn<QString>("where");      // "missing folder" or "folder in the way"
    QTest::addColumn<QString>("reason");
    // Each format gets two cases, each with the reason text its message must contain.
    for (int f : {int(ExportFormat::Xlsx), int(ExportFormat::Csv)}) {
        const QString s = exportSuffix(ExportFormat(f));
        QTest::newRow(qPrintable(s + ", missing folder")) << f << "missing folder" << "不存在";
        QTest::newRow(qPrintable(s + ", a folder has the name")) << f << "folder in the way" << "已有同名的文件夹";
    }
}

void TestExport::failureNamesPathAndReason()
{
    QFETCH(int, format);
    QFETCH(QString, where);
    QFETCH(QString, reason);
    QTemporaryDir dir;
    const QString name = "list." + exportSuffix(ExportFormat(format));
    QString path;
    // Either the parent folder does not exist, or a directory already occupies the target path.
    if (where == "missing folder") {
        path = dir.filePath("no such folder/" + name);
    } else {
        path = dir.filePath(name);
        QVERIFY(QDir().mkdir(path));
    }
    const TableRows rows({{"1"}});
    // A failure is expected as an ExportError exception, not as a returned outcome; reaching QFAIL
    // means nothing was thrown.
    try {
        writeExport(request(path, ExportFormat(format), {{"编号", ExportKind::Text}}, rows));
        QFAIL("no failure reported");
    } catch (const ExportError& e) {
        // The message must name the path in native separators, give the reason, and begin with the
        // fixed prefix checked below.
        QVERIFY2(e.message().contains(QDir::toNativeSeparators(path)), qPrintable(e.message()));
        QVERIFY2(e.message().contains(reason), qPrintable(e.message()));
        QVERIFY(e.message().startsWith(QStringLiteral("无法保存文件")));
    }
    // No file may be left behind. In the folder case the blocking directory is not counted,
    // because filesIn lists files only.
    QCOMPARE(filesIn(dir.path()), QStringList{});
}

void TestExport::longListReportsProgressToTheEnd()
{
    QTemporaryDir dir;
    const CountingRows rows(25000);
    for (ExportFormat format : {ExportFormat::Xlsx, ExportFormat::Csv}) {
        ExportRequest r = request(dir.filePath("long." + exportSuffix(format)), format,
                                  {{"编号", ExportKind::Text}, {"金额", ExportKind::Amount}}, rows);
        qint64 last = -1;
        bool increasing = true;
        // Across both formats, done must never decrease and total must stay 25000. The last report
        // must be exactly 25000, so the final batch is reported.
        r.progress = [&](qint64 done, qint64 total) {
            increasing = increasing && done >= last && total == 25000;
            last = done;
            return true;
        };
        QCOMPARE(writeExport(r), ExportOutcome::Written);
        QVERIFY(increasing);
        QCOMPARE(last, 25000);
    }
    // The last row arrives whole, its leading zeros kept.
    const QJsonArray csv = readCsv(dir.filePath("long.csv")).object()["rows"].toArray();
    // 25001 rows is the header plus 25000 data rows.
    QCOMPARE(csv.size(), 25001);
    QCOMPARE(csv[25000].toArray()[0].toString(), QStringLiteral("00024999"));
    const QJsonArray book = readXlsx(dir.filePath("long.xlsx")).object()["rows"].toArray();
    QCOMPARE(book.size(), 25001);
    QCOMPARE(book[25000].toArray()[0].toObject()["v"].toString(), QStringLiteral("00024999"));
    // 24999 × 1.25 = 31248.75, which a double holds exactly, so an exact comparison is sound.
    QCOMPARE(book[25000].toArray()[1].toObject()["v"].toDouble(), 24999 * 1.25);
}

QTEST_MAIN(TestExport)
#include "test_export.moc"
