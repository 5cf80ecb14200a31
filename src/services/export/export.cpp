/*
 * Writes a list of rows to a workbook or a CSV file under a temporary name beside the target, then
 * renames that file over the target once writing has finished. writeExport reserves a TempFile and
 * hands it to writeXlsx or writeCsv. It commits on Written and discards on Cancelled; a throw from
 * fail leaves the TempFile destructor to remove the partial file. Each writer reads cells one at a
 * time from ExportRows, turns them into numbers or text by the column's ExportKind, and calls the
 * progress callback every kProgressEvery rows, which may cancel. System and library errors become
 * user messages through reasonOfErrno and xlsxReason and are thrown as ExportError.
 */
#include "services/export/export.h"
#include "model/schema.h"
#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryFile>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <xlsxwriter.h>

namespace qv {

namespace {

// Rows between progress calls. With 2500 rows the callback sees 0, then 1000 and 2000, then 2500
// from the final call.
constexpr qint64 kProgressEvery = 1000;
// writeXlsx adds one row for the header to the data rows before comparing, so at most 1048575 data
// rows fit.
constexpr qint64 kXlsxMaxRows = 1048576;   // the header row included

// Messages show the path absolute and with the platform's separators.
QString shown(const QString& path) { return QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath()); }

// The reason for an operating-system error, in words the office understands.
QString reasonOfErrno(int code)
{
    switch (code) {
    case ENOSPC:
#ifdef EDQUOT
    // EDQUOT is not defined on every platform, hence the guard; where it exists it shares the
    // disk-space message.
    case EDQUOT:
#endif
        return QStringLiteral("磁盘空间不足");
    case EACCES:
    case EPERM:
        return QStringLiteral("没有写入该位置的权限，或文件正被其他程序打开");
    case EROFS:
        return QStringLiteral("该位置是只读的");
    case ENOENT:
    case ENOTDIR:
        return QStringLiteral("文件夹不存在");
    case EISDIR:
        return QStringLiteral("已有同名的文件夹");
    case EBUSY:
    case ETXTBSY:
        return QStringLiteral("文件正被其他程序使用");
    case ENAMETOOLONG:
        return QStringLiteral("文件名太长");
    case EIO:
        return QStringLiteral("磁盘读写错误");
    default:
        break;
    }
    // A code of zero means the caller found errno unset, so only a generic failure message
    // remains. An unlisted nonzero code is shown with its number and the strerror text.
    return code ? QStringLiteral("系统错误 %1（%2）").arg(code).arg(QString::fromLocal8Bit(std::strerror(code)))
                : QStringLiteral("写入失败");
}

// Marked noreturn so callers can end a path with it; every message puts the displayed path before
// the reason.
[[noreturn]] void fail(const QString& path, const QString& reason)
{
    throw ExportError(QStringLiteral("无法保存文件“%1”：%2。").arg(shown(path), reason));
}

// A reserved temporary name in the target's folder, so the final rename stays on one disk.
class TempFile {
public:
    // QTemporaryFile replaces the XXXXXX with a unique part when open succeeds, giving a
    // dot-prefixed .part file next to the target.
    explicit TempFile(const QString& target)
        : file_(QFileInfo(target).absolutePath() + "/." + QFileInfo(target).fileName() + ".XXXXXX.part")
    {
        // The folder is checked before opening, so a missing folder, a non-folder or a folder
        // named like the target each get their own message instead of a generic open failure.
        const QFileInfo folder(QFileInfo(target).absolutePath());
        if (!folder.exists()) fail(target, QStringLiteral("文件夹“%1”不存在").arg(shown(folder.filePath())));
        if (!folder.isDir()) fail(target, QStringLiteral("“%1”不是文件夹").arg(shown(folder.filePath())));
        if (QFileInfo(target).isDir()) fail(target, reasonOfErrno(EISDIR));
        // errno is cleared so that a zero afterwards shows open failed without a system code; the
        // message then falls back to Qt's error string.
        errno = 0;
        if (!file_.open()) {
            const int code = errno;
            fail(target, code ? reasonOfErrno(code)
                              : QStringLiteral("无法在该文件夹中创建文件（%1）").arg(file_.errorString()));
        }
        // Auto-removal is off so the file survives closing and commit can rename it; removal is
        // left to discard, which the destructor calls.
        file_.setAutoRemove(false);
        // The real name exists only after open. An empty name_ marks the file as already committed
        // or discarded.
        name_ = file_.fileName();
    }
    ~TempFile() { discard(); }
    QFile& file() { return file_; }
    QString name() const { return name_; }
    void discard()
    {
        // Does nothing after commit or an earlier discard, so the destructor running after either
        // one is harmless.
        if (name_.isEmpty()) return;
        file_.close();
        QFile::remove(name_);
        name_.clear();
    }
    // Renames the complete file over the target (an earlier file of that name is replaced at once).
    void commit(const QString& target)
    {
        // Closing flushes Qt's buffer before the file is moved.
        file_.close();
        std::error_code ec;
        // std::filesystem::rename replaces an existing file at the target, and UTF-16 paths keep
        // non-ASCII names intact. The error_code form reports instead of throwing, and its value
        // goes through reasonOfErrno.
        std::filesystem::rename(std::filesystem::path(name_.toStdU16String()),
                                std::filesystem::path(target.toStdU16String()), ec);
        if (ec) fail(target, reasonOfErrno(ec.value()));
        // Reached only after a successful rename. Clearing the name keeps the destructor from
        // deleting the renamed file; after a failed rename fail throws first, so the destructor
        // removes the temporary file.
        name_.clear();
    }

private:
    QTemporaryFile file_;
    QString name_;
};

std::optional<double> plainNumber(const QString& text)
{
    // Accepts an optional sign and digits, either plain or grouped in threes with commas, plus an
    // optional decimal part, with surrounding blanks. For example, "1,234.50" gives 1234.5, while
    // "1,23", ".5" and "1e5" are refused and stay text.
    static const QRegularExpression number(QStringLiteral(R"(^\s*[+-]?(\d{1,3}(,\d{3})+|\d+)(\.\d+)?\s*$)"));
    if (!number.match(text).hasMatch()) return std::nullopt;
    QString t = text.trimmed();
    t.remove(',');
    bool ok = false;
    const double v = t.toDouble(&ok);
    // A value that does not convert to a finite double is refused rather than written as infinity.
    if (!ok || !std::isfinite(v)) return std::nullopt;
    return v;
}

// Whole numbers beyond 2^53 lose digits in a spreadsheet's double; they stay text.
std::optional<double> wholeNumber(const QString& text)
{
    // At most 15 digits, so every accepted value is exact in a double. "00123" gives 123, while a
    // 16-digit text stays text.
    static const QRegularExpression whole(QStringLiteral(R"(^\s*[+-]?\d{1,15}\s*$)"));
    if (!whole.match(text).hasMatch()) return std::nullopt;
    return text.trimmed().toDouble();
}

// Days since 1899-12-30 with the time of day as the fraction; dates before March 1900 (where
// Excel's calendar differs) are not converted.
std::optional<double> excelDate(const QString& text)
{
    // Date-only formats are tried before date-time ones, and M and d take one or two digits.
    // 1900-03-01 gives 61 days; a time of 12:00 adds 43200000 / 86400000 = 0.5, giving 61.5.
    const QString t = text.trimmed();
    if (t.isEmpty()) return std::nullopt;
    for (const char* f : {"yyyy/M/d", "yyyy-M-d", "yyyy.M.d"}) {
        const QDate d = QDate::fromString(t, QString::fromLatin1(f));
        // Only dates from 1900-03-01 through year 9999 become numbers; any other date is left as
        // text.
        if (d.isValid() && d >= QDate(1900, 3, 1) && d.year() <= 9999) return double(QDate(1899, 12, 30).daysTo(d));
    }
    for (const char* f : {"yyyy/M/d H:mm:ss", "yyyy/M/d H:mm", "yyyy-MM-ddTHH:mm:ss", "yyyy-MM-dd HH:mm:ss"}) {
        const QDateTime dt = QDateTime::fromString(t, QString::fromLatin1(f));
        if (dt.isValid() && dt.date() >= QDate(1900, 3, 1) && dt.date().year() <= 9999)
            return double(QDate(1899, 12, 30).daysTo(dt.date())) + dt.time().msecsSinceStartOfDay() / 86400000.0;
    }
    return std::nullopt;
}

std::optional<double> numericValue(const QString& text, ExportKind kind)
{
    // nullopt means the cell is written as a string. Text columns never become numbers, and Number
    // and Amount share one parser.
    switch (kind) {
    case ExportKind::Text: return std::nullopt;
    case ExportKind::Integer: return wholeNumber(text);
    case ExportKind::Number:
    case ExportKind::Amount: return plainNumber(text);
    case ExportKind::Date: return excelDate(text);
    }
    // Reached only for a value outside the enumerators.
    return std::nullopt;
}

QString sheetNameOf(QString name)
{
    // Brackets, colon, asterisk, question mark and slashes become underscores. Leading and
    // trailing apostrophes are dropped, the name is cut to 31 characters, and an empty result
    // becomes Sheet1.
    static const QRegularExpression bad(QStringLiteral(R"([\[\]:*?/\\])"));
    name.replace(bad, QStringLiteral("_"));
    while (name.startsWith('\'')) name.remove(0, 1);
    while (name.endsWith('\'')) name.chop(1);
    if (name.size() > 31) name.truncate(31);
    if (name.isEmpty()) name = QStringLiteral("Sheet1");
    return name;
}

QByteArray cutForCell(const QString& text)
{
    // The limit counts UTF-16 units, as QString::size does.
    if (text.size() <= kXlsxMaxCellChars) return text.toUtf8();
    int n = kXlsxMaxCellChars;
    // If unit 32767 is the first half of a surrogate pair, the cut moves back one, keeping 32766
    // units.
    if (text.at(n - 1).isHighSurrogate()) --n;   // never half a character
    return text.left(n).toUtf8();
}

QString xlsxReason(lxw_error e)
{
    // errno is read first, before any call below can change it. writeXlsx clears errno before
    // closing the workbook, so a nonzero value there comes from the close.
    const int code = errno;
    switch (e) {
    case LXW_ERROR_CREATING_XLSX_FILE: return code ? reasonOfErrno(code) : QStringLiteral("无法创建文件");
    case LXW_ERROR_CREATING_TMPFILE:
    case LXW_ERROR_READING_TMPFILE:
        return QStringLiteral("无法使用临时文件（%1）").arg(code ? reasonOfErrno(code) : QStringLiteral("磁盘空间不足或没有权限"));
    case LXW_ERROR_MEMORY_MALLOC_FAILED: return QStringLiteral("内存不足");
    case LXW_ERROR_ZIP_FILE_OPERATION:
    case LXW_ERROR_ZIP_FILE_ADD:
    case LXW_ERROR_ZIP_CLOSE:
    case LXW_ERROR_ZIP_INTERNAL_ERROR:
        return code ? reasonOfErrno(code) : QStringLiteral("写入文件内容失败，磁盘可能已满");
    default: break;
    }
    // Any other library error keeps the library's own text.
    return QStringLiteral("写入 Excel 文件失败（%1）").arg(QString::fromUtf8(lxw_strerror(e)));
}

bool report(const ExportRequest& r, qint64 done, qint64 total)
{
    // With no callback set, writing always continues; otherwise a false return cancels.
    return !r.progress || r.progress(done, total);
}

ExportOutcome writeXlsx(const ExportRequest& r, TempFile& temp)
{
    // A null rows pointer counts as an empty list: only the header row is written. Data row i goes
    // to sheet row i + 1.
    const qint64 total = r.rows ? r.rows->rowCount() : 0;
    // For example, 1048575 data rows pass this check, while 1048576 are refused with a hint to use
    // CSV.
    if (total + 1 > kXlsxMaxRows)
        fail(r.path, QStringLiteral("共 %1 行，超过 Excel 一张工作表最多 %2 行的限制，请改为导出 CSV")
                         .arg(total).arg(kXlsxMaxRows - 1));
    temp.file().close();   // the workbook writes the file itself, under the reserved name
    // encodeName gives the bytes the local file system expects for the name.
    const QByteArray fileName = QFile::encodeName(temp.name());
    lxw_workbook_options options{};
    options.constant_memory = LXW_TRUE;   // rows go to disk as written: memory does not grow with the list
    // ZIP64 lets the package pass the plain ZIP size limits for very large lists.
    options.use_zip64 = LXW_TRUE;
    lxw_workbook* wb = workbook_new_opt(fileName.constData(), &options);
    if (!wb) fail(r.path, QStringLiteral("内存不足"));
    // Frees the workbook when fail throws or a cancel returns before workbook_close. The file
    // itself is left for TempFile to remove.
    struct Guard {
        lxw_workbook* wb;
        ~Guard() { if (wb) lxw_workbook_free(wb); }
    } guard{wb};
    const QByteArray sheet = sheetNameOf(r.sheetName).toUtf8();
    lxw_worksheet* ws = workbook_add_worksheet(wb, sheet.constData());
    // If the cleaned name is still refused, the library's default sheet name is used.
    if (!ws) ws = workbook_add_worksheet(wb, nullptr);
    lxw_format* bold = workbook_add_format(wb);
    format_set_bold(bold);
    lxw_format* amount = workbook_add_format(wb);
    format_set_num_format(amount, "#,##0.00");
    lxw_format* date = workbook_add_format(wb);
    format_set_num_format(date, "yyyy/m/d");
    lxw_format* dateTime = workbook_add_format(wb);
    format_set_num_format(dateTime, "yyyy/m/d h:mm:ss");
    lxw_format* integer = workbook_add_format(wb);
    format_set_num_format(integer, "0");
    lxw_format* text = workbook_add_format(wb);
    format_set_num_format(text, "@");   // typing into an identifier column keeps it text too

    const int ncols = int(r.columns.size());
    for (int c = 0; c < ncols; ++c) {
        const ExportColumn& col = r.columns[c];
        // Widths are clamped to 2..255 characters. Text columns get the "@" format for the whole
        // column, not only the written cells.
        worksheet_set_column(ws, lxw_col_t(c), lxw_col_t(c), qBound(2.0, col.widthChars, 255.0),
                             col.kind == ExportKind::Text ? text : nullptr);
    }
    if (ncols > 0) {
        // Freezing keeps the header row visible. The autofilter spans the header through the last
        // data row, which is row total.
        worksheet_freeze_panes(ws, 1, 0);
        worksheet_autofilter(ws, 0, 0, lxw_row_t(total), lxw_col_t(ncols - 1));
    }
    for (int c = 0; c < ncols; ++c) {
        const QByteArray h = cutForCell(r.columns[c].header);
        worksheet_write_string(ws, 0, lxw_col_t(c), h.constData(), bold);
    }
    // Reported before the first row, so a cancel comes before any data is written.
    if (!report(r, 0, total)) return ExportOutcome::Cancelled;
    for (qint64 row = 0; row < total; ++row) {
        for (int c = 0; c < ncols; ++c) {
            const QString t = r.rows->cell(row, c);
            // An empty text leaves the cell unwritten, so it stays blank.
            if (t.isEmpty()) continue;
            const ExportKind kind = r.columns[c].kind;
            const lxw_row_t xr = lxw_row_t(row + 1);
            if (const auto v = numericValue(t, kind)) {
                // A whole-day date gets the date format and one with a time fraction the date-time
                // format: 61.0 shows only the date, 61.5 also the time. Number cells keep the
                // general format.
                lxw_format* f = kind == ExportKind::Amount    ? amount
                                : kind == ExportKind::Integer ? integer
                                : kind == ExportKind::Date    ? (*v == std::floor(*v) ? date : dateTime)
                                                              : nullptr;
                worksheet_write_number(ws, xr, lxw_col_t(c), *v, f);
            } else {
                // Always a string cell: a text such as "=1+1" is never taken as a formula.
                const QByteArray s = cutForCell(t);
                const lxw_error e = worksheet_write_string(ws, xr, lxw_col_t(c), s.constData(), nullptr);
                // The throw unwinds through Guard and TempFile, which free the workbook and remove
                // the partial file.
                if (e != LXW_NO_ERROR) fail(r.path, xlsxReason(e));
            }
        }
        if ((row + 1) % kProgressEvery == 0 && !report(r, row + 1, total)) return ExportOutcome::Cancelled;
    }
    // A cancel here, after all rows, still discards the file.
    if (!report(r, total, total)) return ExportOutcome::Cancelled;
    errno = 0;
    guard.wb = nullptr;   // closing frees the workbook, whatever it returns
    // Closing writes the whole package. errno was cleared just before, so xlsxReason can tell
    // whether the system supplied a code.
    const lxw_error e = workbook_close(wb);
    if (e != LXW_NO_ERROR) fail(r.path, xlsxReason(e));
    return ExportOutcome::Written;
}

// RFC 4180: a field holding a comma, a quote or a line break is quoted, its quotes doubled.
void appendCsvField(QString& line, const QString& text)
{
    // One scan decides quoting. a,b is written as "a,b", and say "hi" as "say ""hi""".
    bool quote = false;
    for (const QChar ch : text) {
        const char16_t u = ch.unicode();
        if (u == u',' || u == u'"' || u == u'\n' || u == u'\r') {
            quote = true;
            break;
        }
    }
    if (quote) {
        QString q = text;
        q.replace('"', QStringLiteral("\"\""));
        line += '"' + q + '"';
    } else {
        line += text;
    }
}

// A spreadsheet opening the file would run a text starting like a formula; such texts get a
// leading apostrophe (numbers such as "-5" are left alone).
QString guardFormula(const QString& text)
{
    // Only Text columns pass through here. =SUM(A1) becomes '=SUM(A1), as does -abc. -5 and
    // +1,000.5 match plainNumber and are left unchanged.
    if (text.isEmpty()) return text;
    const QChar first = text.at(0);
    if (first != '=' && first != '+' && first != '-' && first != '@' && first != '\t' && first != '\r') return text;
    if (plainNumber(text)) return text;
    return '\'' + text;
}

ExportOutcome writeCsv(const ExportRequest& r, TempFile& temp)
{
    QFile& f = temp.file();
    // Lines are built as QString, converted to UTF-8 and gathered in buffer. flush writes the
    // buffer whenever it reaches 1 MiB, and once more at the end.
    const qint64 total = r.rows ? r.rows->rowCount() : 0;
    const int ncols = int(r.columns.size());
    QByteArray buffer("\xEF\xBB\xBF");   // the byte-order mark Excel needs to read UTF-8
    // errno is cleared so that a nonzero value after a short write or failed flush names the
    // system reason. Without one, a Qt ResourceError is read as a full disk, and anything else
    // shows Qt's error text.
    auto flush = [&] {
        errno = 0;
        if (f.write(buffer) != buffer.size() || !f.flush()) {
            const int code = errno;
            fail(r.path, code ? reasonOfErrno(code)
                              : f.error() == QFileDevice::ResourceError
                                    ? QStringLiteral("磁盘空间不足")
                                    : QStringLiteral("写入失败（%1）").arg(f.errorString()));
        }
        buffer.clear();
    };
    QString line;
    for (int c = 0; c < ncols; ++c) {
        // Fields are separated by commas and every line, header included, ends in CRLF. Every row
        // has ncols fields, and an empty cell gives an empty field.
        if (c) line += ',';
        appendCsvField(line, r.columns[c].header);
    }
    line += QStringLiteral("\r\n");
    buffer += line.toUtf8();
    if (!report(r, 0, total)) return ExportOutcome::Cancelled;
    for (qint64 row = 0; row < total; ++row) {
        line.clear();
        for (int c = 0; c < ncols; ++c) {
            if (c) line += ',';
            const QString t = r.rows->cell(row, c);
            // Other kinds are written exactly as given, with no formula guard.
            appendCsvField(line, r.columns[c].kind == ExportKind::Text ? guardFormula(t) : t);
        }
        line += QStringLiteral("\r\n");
        buffer += line.toUtf8();
        // 1 << 20 is 1048576 bytes.
        if (buffer.size() >= (1 << 20)) flush();
        if ((row + 1) % kProgressEvery == 0 && !report(r, row + 1, total)) return ExportOutcome::Cancelled;
    }
    // Writes what remains, which for a short list is the byte-order mark, the header and every
    // row.
    flush();
    if (!report(r, total, total)) return ExportOutcome::Cancelled;
    return ExportOutcome::Written;
}

}  // namespace

ExportOutcome writeExport(const ExportRequest& request)
{
    // A blank or whitespace-only path is refused before any file is created.
    if (request.path.trimmed().isEmpty()) throw ExportError(QStringLiteral("没有指定要保存的文件名。"));
    // Built before choosing the writer, so both formats share the folder checks and the cleanup.
    TempFile temp(request.path);
    const ExportOutcome outcome =
        request.format == ExportFormat::Xlsx ? writeXlsx(request, temp) : writeCsv(request, temp);
    // A cancel removes the temporary file and leaves the target as it was. A throw from either
    // writer skips commit, and the TempFile destructor removes the file.
    if (outcome == ExportOutcome::Cancelled) {
        temp.discard();
        return outcome;
    }
    temp.commit(request.path);
    return outcome;
}

ExportKind exportKindOfField(const QString& fieldName)
{
    // Unknown names are Text. A name ending in "id" in any case is Text whatever its stored type;
    // otherwise the stored type decides, for example Currency becomes Amount and AutoNumber
    // becomes Integer.
    const ColumnDef* col = findColumn(fieldName.trimmed());
    if (!col) return ExportKind::Text;
    // Unit, contract, receipt, customer and staff numbers end in "id"; stored as whole numbers
    // or not, they are names of things, not quantities.
    if (col->name.endsWith(QStringLiteral("id"), Qt::CaseInsensitive)) return ExportKind::Text;
    switch (col->type) {
    case ValueType::Currency: return ExportKind::Amount;
    case ValueType::Single:
    case ValueType::Double: return ExportKind::Number;
    case ValueType::Date: return ExportKind::Date;
    case ValueType::Integer:
    case ValueType::Short:
    case ValueType::AutoNumber: return ExportKind::Integer;
    case ValueType::Text: break;
    }
    return ExportKind::Text;
}

bool parseExportFormat(const QString& text, ExportFormat* format)
{
    // Blanks and case are ignored, so " XLSX " parses as Xlsx. On false, *format is left
    // unchanged.
    const QString t = text.trimmed().toLower();
    if (t == QLatin1String("xlsx")) *format = ExportFormat::Xlsx;
    else if (t == QLatin1String("csv")) *format = ExportFormat::Csv;
    else return false;
    return true;
}

QString exportSuffix(ExportFormat format) { return format == ExportFormat::Xlsx ? "xlsx" : "csv"; }

}  // namespace qv
