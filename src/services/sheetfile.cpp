/*
 * Turns an .xlsx workbook or a CSV file into rows of SheetCell, handed one at a time to the
 * caller's sink. For a workbook, openWorkbook first reads the small parts (relations, workbook,
 * shared strings, styles) into a Workbook. readWorksheet then streams the chosen sheet's XML
 * straight out of the zip, using those tables to resolve shared-string indices and to tell
 * date-styled numbers from plain ones. A CSV file is read whole, its encoding chosen by
 * detectCsvEncoding and split by parseCsv, and every field is passed on as text. Every failure
 * surfaces as SheetFileError with a message for the user.
 */
#include "services/sheetfile.h"
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <QStringDecoder>
#include <QXmlStreamReader>
#include <QIODevice>
#include <zip.h>
#include <cmath>
#include <memory>

namespace qv {

namespace {

bool isXlsx(const QString& path) { return QFileInfo(path).suffix().compare("xlsx", Qt::CaseInsensitive) == 0; }

// The workbook's zip (libzip: its names do not clash with the zip code inside the xlsx writer).
struct ZipArchive {
    // Null when the file could not be opened as a zip; openWorkbook refuses the file then, and
    // openMember returns null through it.
    zip_t* za = nullptr;
    explicit ZipArchive(const QString& path)
    {
        int error = 0;
        za = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &error);
    }
    ~ZipArchive()
    {
        if (za) zip_discard(za);
    }
    ZipArchive(const ZipArchive&) = delete;
    ZipArchive& operator=(const ZipArchive&) = delete;
    zip_file_t* openMember(const QString& name) const
    {
        if (!za) return nullptr;
        // Member names are matched without regard to case; a missing member gives a negative index
        // and so a null handle.
        const zip_int64_t index = zip_name_locate(za, name.toUtf8().constData(), ZIP_FL_NOCASE);
        return index < 0 ? nullptr : zip_fopen_index(za, zip_uint64_t(index), 0);
    }
};

// A member of the zip as a sequential device, so a long sheet is parsed as it is inflated.
class ZipMemberDevice : public QIODevice {
public:
    // Takes ownership of the handle and closes it on destruction; the device opens itself so
    // callers can read at once.
    explicit ZipMemberDevice(zip_file_t* f) : f_(f) { open(QIODevice::ReadOnly); }
    ~ZipMemberDevice() override
    {
        if (f_) zip_fclose(f_);
    }
    bool isSequential() const override { return true; }

protected:
    qint64 readData(char* data, qint64 maxSize) override
    {
        if (!f_) return -1;
        // A negative count from zip_fread becomes -1, which QIODevice treats as an error; zero
        // marks the end of the member.
        const zip_int64_t n = zip_fread(f_, data, zip_uint64_t(maxSize));
        return n < 0 ? -1 : qint64(n);
    }
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    zip_file_t* f_;
};

// One member of the workbook's zip, read whole (the small parts: workbook, relations, styles).
QByteArray zipMember(const ZipArchive& zip, const QString& name)
{
    // A missing member yields an empty array. openWorkbook refuses an empty workbook part, but an
    // absent relations, shared-strings or styles part just gives its parser nothing to find.
    zip_file_t* f = zip.openMember(name);
    if (!f) return {};
    ZipMemberDevice d(f);
    return d.readAll();
}

QString memberPath(QString target)
{
    // Relation targets are relative to xl/, or absolute within the package.
    if (target.startsWith('/')) return target.mid(1);
    // For example, "worksheets/sheet2.xml" becomes "xl/worksheets/sheet2.xml", and
    // "/xl/worksheets/sheet2.xml" only loses its leading slash.
    return "xl/" + target;
}

// Text of the current element, all <t> pieces of rich text joined; phonetic guides (<rPh>) left out.
QString stringItemText(QXmlStreamReader& xml)
{
    // The reader must stand on the item's start element (si or is). Reading stops at the matching
    // end element, so the caller's reader carries on after the item.
    const QString end = xml.name().toString();
    QString out;
    // Counts open rPh elements, so that t pieces nested inside a phonetic guide are skipped.
    int skip = 0;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement()) {
            if (xml.name() == u"rPh") ++skip;
            else if (xml.name() == u"t" && skip == 0) out += xml.readElementText();
        } else if (xml.isEndElement()) {
            if (xml.name() == u"rPh") --skip;
            else if (xml.name() == end) break;
        }
    }
    return out;
}

// Whether a number format shows a date: the built-in date formats, or a custom code with a day, month
// or year field outside quoted text and [..] sections.
bool isDateFormat(int id, const QString& code)
{
    if ((id >= 14 && id <= 22) || (id >= 27 && id <= 36) || (id >= 45 && id <= 47) || (id >= 50 && id <= 58))
        return true;
    if (code.isEmpty()) return false;
    // Quoted literals, bracketed sections such as colours or locales, and backslash-escaped
    // characters are removed before searching, so 0.00"d" stays a number while yyyy-mm-dd is a
    // date.
    static const QRegularExpression noise(R"("[^"]*"|\[[^\]]*\]|\\.)");
    QString bare = code;
    bare.remove(noise);
    return bare.contains(QRegularExpression("[dDyY]")) || bare.contains(QRegularExpression("[mM]"));
}

int columnIndex(QStringView ref)
{
    int col = 0;
    for (QChar ch : ref) {
        if (!ch.isLetter()) break;
        // Letters form a base-26 number with A as 1: "AB12" gives 1, then 1*26+2 = 28, returned
        // zero-based as 27. A reference without letters gives -1.
        col = col * 26 + (ch.toUpper().unicode() - 'A' + 1);
    }
    return col - 1;
}

QDate serialDate(double serial, bool base1904)
{
    const qint64 days = qint64(std::floor(serial));
    if (base1904) return QDate(1904, 1, 1).addDays(days);
    // Serial 60 is the 29 February 1900 that never was; later serials count from 30 December 1899.
    if (days < 60) return QDate(1899, 12, 31).addDays(days);
    // Serial 1 takes the branch above and gives 1 January 1900; serial 61 lands here and gives 1
    // March 1900.
    return QDate(1899, 12, 30).addDays(days);
}

struct Workbook {
    ZipArchive zip;
    QStringList sheetNames;
    QStringList sheetPaths;
    QStringList sharedStrings;
    // Indexed by an xf's position inside cellXfs, which is the number a cell's s attribute
    // carries.
    QVector<bool> dateStyle;   // per cell style index
    bool base1904 = false;
    explicit Workbook(const QString& path) : zip(path) {}
};

std::unique_ptr<Workbook> openWorkbook(const QString& path)
{
    auto wb = std::make_unique<Workbook>(path);
    if (!wb->zip.za)
        throw SheetFileError(QString("无法读取Excel文件（不是有效的.xlsx文件）：%1").arg(path));
    const QByteArray book = zipMember(wb->zip, "xl/workbook.xml");
    if (book.isEmpty()) throw SheetFileError(QString("Excel文件中没有工作簿内容：%1").arg(path));

    // Relationship id to target path, read first so the sheet entries below can resolve their
    // r:id.
    QHash<QString, QString> targets;
    {
        QXmlStreamReader xml(zipMember(wb->zip, "xl/_rels/workbook.xml.rels"));
        while (!xml.atEnd())
            if (xml.readNext() == QXmlStreamReader::StartElement && xml.name() == u"Relationship")
                targets.insert(xml.attributes().value("Id").toString(), xml.attributes().value("Target").toString());
    }
    {
        QXmlStreamReader xml(book);
        while (!xml.atEnd()) {
            if (xml.readNext() != QXmlStreamReader::StartElement) continue;
            if (xml.name() == u"workbookPr") {
                const auto v = xml.attributes().value("date1904");
                wb->base1904 = v == u"1" || v == u"true";
            } else if (xml.name() == u"sheet") {
                QString rid;
                for (const auto& a : xml.attributes())
                    if (a.name() == u"id") rid = a.value().toString();   // r:id, whatever the prefix
                wb->sheetNames << xml.attributes().value("name").toString();
                // A sheet whose id has no relation falls back to the conventional path, numbered
                // from 1 by its position, since its name was just appended.
                wb->sheetPaths << memberPath(targets.value(rid, QString("worksheets/sheet%1.xml").arg(wb->sheetNames.size())));
            }
        }
    }
    {
        QXmlStreamReader xml(zipMember(wb->zip, "xl/sharedStrings.xml"));
        // stringItemText consumes the whole si, so positions in this list match the shared-string
        // indices that cells use.
        while (!xml.atEnd())
            if (xml.readNext() == QXmlStreamReader::StartElement && xml.name() == u"si")
                wb->sharedStrings << stringItemText(xml);
    }
    {
        QHash<int, QString> customFormats;
        QXmlStreamReader xml(zipMember(wb->zip, "xl/styles.xml"));
        // Only xf entries inside cellXfs count; cellStyleXfs also holds xf elements, which cell
        // style indices do not address.
        bool inCellXfs = false;
        while (!xml.atEnd()) {
            xml.readNext();
            if (xml.isStartElement()) {
                if (xml.name() == u"numFmt")
                    customFormats.insert(xml.attributes().value("numFmtId").toInt(),
                                         xml.attributes().value("formatCode").toString());
                else if (xml.name() == u"cellXfs") inCellXfs = true;
                else if (inCellXfs && xml.name() == u"xf") {
                    const int id = xml.attributes().value("numFmtId").toInt();
                    // The custom code is looked up among the formats read so far; an id without
                    // one gives an empty code, leaving only the built-in ranges.
                    wb->dateStyle << isDateFormat(id, customFormats.value(id));
                }
            } else if (xml.isEndElement() && xml.name() == u"cellXfs") {
                inCellXfs = false;
            }
        }
    }
    return wb;
}

void readWorksheet(Workbook& wb, const QString& sheet, const SheetRowSink& sink)
{
    int index = 0;
    if (!sheet.isEmpty()) {
        // An empty name means the first sheet; a name not in the workbook is refused.
        index = int(wb.sheetNames.indexOf(sheet));
        if (index < 0) throw SheetFileError(QString("Excel文件中没有名为“%1”的工作表。").arg(sheet));
    }
    // Guards the default index 0 when the workbook lists no sheets.
    if (wb.sheetPaths.isEmpty()) throw SheetFileError("Excel文件中没有工作表。");
    zip_file_t* member = wb.zip.openMember(wb.sheetPaths[index]);
    if (!member) throw SheetFileError(QString("Excel文件中缺少工作表“%1”的内容。").arg(wb.sheetNames[index]));
    ZipMemberDevice f(member);

    QXmlStreamReader xml(&f);
    SheetRow row;
    int rowNumber = 0;
    while (!xml.atEnd()) {
        xml.readNext();
        if (!xml.isStartElement()) {
            if (xml.isEndElement() && xml.name() == u"row") {
                // A row is handed over at its end element, once all its cells are in. A false from
                // the sink stops reading at once, before the damaged-content check below.
                if (!sink(rowNumber, row)) return;
            }
            continue;
        }
        if (xml.name() == u"row") {
            const int r = xml.attributes().value("r").toInt();
            // Rows without r continue from the last number, so that row numbers still match the
            // spreadsheet when r is given.
            rowNumber = r > 0 ? r : rowNumber + 1;
            row.clear();
            continue;
        }
        if (xml.name() != u"c") continue;
        const auto attrs = xml.attributes();
        const QString type = attrs.value("t").toString();
        const int style = attrs.value("s").toInt();
        // Cells may be sparse: the reference's column places the cell, and without a usable one
        // the cell goes after the last.
        int col = attrs.hasAttribute("r") ? columnIndex(attrs.value("r")) : int(row.size());
        if (col < 0) col = int(row.size());
        QString value;
        QString inlineText;
        bool hasValue = false, formula = false, hasInline = false;
        while (!xml.atEnd()) {
            xml.readNext();
            if (xml.isStartElement()) {
                if (xml.name() == u"v") {
                    value = xml.readElementText();
                    hasValue = true;
                } else if (xml.name() == u"f") {
                    formula = true;
                    xml.readElementText();
                } else if (xml.name() == u"is") {
                    inlineText = stringItemText(xml);
                    hasInline = true;
                }
            } else if (xml.isEndElement() && xml.name() == u"c") {
                break;
            }
        }
        SheetCell cell;
        cell.isFormula = formula;
        // A cell with no v (or a formula whose cached value is empty) and no inline text carries
        // no value. A formula without a cached result is kept apart from a truly empty cell.
        if (type == u"inlineStr") {
            cell = SheetCell::ofText(inlineText);
        } else if ((!hasValue || (formula && value.isEmpty())) && !hasInline) {
            cell.kind = formula ? SheetCell::Kind::FormulaWithoutValue : SheetCell::Kind::Empty;
        } else if (type == u"s") {
            const int i = value.toInt();
            // An index outside the shared-string table yields an empty text cell.
            cell = SheetCell::ofText(i >= 0 && i < wb.sharedStrings.size() ? wb.sharedStrings[i] : QString());
        } else if (type == u"str") {
            cell = SheetCell::ofText(value);
        } else if (type == u"b") {
            cell.kind = SheetCell::Kind::Boolean;
            cell.text = value == u"1" ? "TRUE" : "FALSE";
        } else if (type == u"e") {
            cell.kind = SheetCell::Kind::Error;
            cell.text = value;
        } else if (type == u"d") {
            cell.kind = SheetCell::Kind::Date;
            // Only the first ten characters, the date part, are parsed; unparsable text becomes an
            // error cell that keeps the raw text.
            cell.date = QDate::fromString(value.left(10), Qt::ISODate);
            cell.text = value;
            if (!cell.date.isValid()) cell.kind = SheetCell::Kind::Error;
        } else {
            bool ok = false;
            const double d = value.toDouble(&ok);
            if (!ok) {
                cell.kind = SheetCell::Kind::Error;
                cell.text = value;
            } else if (style >= 0 && style < wb.dateStyle.size() && wb.dateStyle[style]) {
                // A number counts as a date only through its style; with no styles part dateStyle
                // is empty and every number stays a Number.
                cell.kind = SheetCell::Kind::Date;
                cell.date = serialDate(d, wb.base1904);
                cell.text = value;
            } else {
                cell.kind = SheetCell::Kind::Number;
                cell.number = d;
                cell.text = value;
            }
        }
        // Set again because ofText in the branches above replaces the whole cell, dropping the
        // flag set before.
        cell.isFormula = formula;
        // Grows the row up to the column, leaving Empty cells in the gap: a cell in C after one in
        // A gives three cells with the middle one empty.
        if (row.size() <= col) row.resize(col + 1);
        row[col] = cell;
    }
    // Checked only after the loop, so rows before the damaged spot have already reached the sink.
    if (xml.hasError())
        throw SheetFileError(QString("Excel工作表内容已损坏：%1").arg(xml.errorString()));
}

}  // namespace

QString detectCsvEncoding(const QByteArray& bytes)
{
    if (bytes.startsWith("\xEF\xBB\xBF")) return "UTF-8";
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString decoded = utf8.decode(bytes);   // decoding happens when the result is taken
    Q_UNUSED(decoded);
    // Any invalid UTF-8 sequence means GB18030; pure ASCII and empty input count as UTF-8.
    return utf8.hasError() ? "GB18030" : "UTF-8";
}

QVector<QStringList> parseCsv(const QString& text)
{
    QVector<QStringList> rows;
    QStringList row;
    QString field;
    bool quoted = false, fieldStarted = false;
    const int n = int(text.size());
    auto endField = [&] {
        row << field;
        field.clear();
        fieldStarted = false;
    };
    for (int i = 0; i < n; ++i) {
        const QChar ch = text[i];
        if (quoted) {
            if (ch == '"') {
                if (i + 1 < n && text[i + 1] == '"') {
                    field += '"';
                    ++i;
                } else {
                    quoted = false;
                }
            } else {
                field += ch;
            }
            continue;
        }
        // A quote opens a quoted field only as its first character; elsewhere it is an ordinary
        // character, and text after a closing quote joins the same field.
        if (ch == '"' && !fieldStarted && field.isEmpty()) {
            quoted = true;
            fieldStarted = true;
        } else if (ch == ',') {
            endField();
        } else if (ch == '\r' || ch == '\n') {
            if (ch == '\r' && i + 1 < n && text[i + 1] == '\n') ++i;
            // Every line end closes a row, so an empty line yields a row with one empty field.
            endField();
            rows << row;
            row.clear();
        } else {
            field += ch;
            fieldStarted = true;
        }
    }
    // Flushes a last line that has no line end; after a trailing line end nothing is pending, so
    // no empty row is added. Example: a,"b""c" CR LF d gives [a, b"c] and [d].
    if (fieldStarted || !field.isEmpty() || !row.isEmpty()) {
        endField();
        rows << row;
    }
    return rows;
}

QStringList sheetNames(const QString& path)
{
    if (!isXlsx(path)) return {};
    // Parses the whole workbook, shared strings and styles included, only to return its names.
    return openWorkbook(path)->sheetNames;
}

void readSheetFile(const QString& path, const SheetRowSink& sink, const QString& sheet)
{
    // The suffix alone chooses the reader: .xlsx in any case is a workbook, anything else is CSV.
    if (!QFileInfo(path).isFile()) throw SheetFileError(QString("找不到文件：%1").arg(path));
    if (isXlsx(path)) {
        auto wb = openWorkbook(path);
        readWorksheet(*wb, sheet, sink);
        return;
    }
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) throw SheetFileError(QString("无法打开文件：%1（%2）").arg(path, f.errorString()));
    // A CSV file is read and decoded whole before the first row reaches the sink.
    const QByteArray bytes = f.readAll();
    const QString encoding = detectCsvEncoding(bytes);
    QString text;
    if (encoding == "UTF-8") {
        text = QString::fromUtf8(bytes.startsWith("\xEF\xBB\xBF") ? bytes.mid(3) : bytes);
    } else {
        QStringDecoder gb("GB18030");
        // Whether GB18030 can be decoded depends on the Qt build; without it the user is asked to
        // save as UTF-8.
        if (!gb.isValid()) throw SheetFileError("本机无法读取GB18030编码的文件，请另存为UTF-8编码的CSV文件。");
        text = gb.decode(bytes);
        if (gb.hasError()) throw SheetFileError("文件既不是UTF-8也不是GB18030编码，无法读取。");
    }
    const QVector<QStringList> rows = parseCsv(text);
    for (int r = 0; r < rows.size(); ++r) {
        SheetRow row;
        row.reserve(rows[r].size());
        for (const QString& field : rows[r]) row << SheetCell::ofText(field);
        // CSV rows are numbered by position from 1, and every field is text, so empty fields come
        // out as Empty cells.
        if (!sink(r + 1, row)) return;
    }
}

}  // namespace qv
