#pragma once
// Reading a spreadsheet the office already has: the first (or a chosen) sheet of an .xlsx workbook, or a
// .csv file in UTF-8 (with or without a byte-order mark) or GB18030, as Chinese Excel writes it. Rows are
// handed over one at a time, so a long file is never held whole.
#include <QDate>
#include <QString>
#include <QStringList>
#include <QVector>
#include <functional>
#include <stdexcept>

namespace qv {

// One cell as the file stores it: a spreadsheet keeps numbers, dates and texts apart, and an identifier
// typed into a number cell has already lost what it had (leading zeros, digits past the fifteenth).
struct SheetCell {
    enum class Kind { Empty, Text, Number, Date, Boolean, Error, FormulaWithoutValue };
    Kind kind = Kind::Empty;
    QString text;      // the text, or the number / date as the file wrote it
    double number = 0; // Kind::Number
    QDate date;        // Kind::Date
    bool isFormula = false;

    static SheetCell ofText(const QString& t)
    {
        SheetCell c;
        c.kind = t.isEmpty() ? Kind::Empty : Kind::Text;
        c.text = t;
        return c;
    }
};
using SheetRow = QVector<SheetCell>;

struct SheetFileError : std::runtime_error {
    explicit SheetFileError(const QString& why) : std::runtime_error(why.toStdString()), reason(why) {}
    QString reason;   // Chinese, for the user
};

// Called for each row in file order (rowNumber counts from 1, as the spreadsheet shows rows); return false
// to stop reading.
using SheetRowSink = std::function<bool(int rowNumber, const SheetRow& row)>;

// The sheet names of a workbook, in order (empty for a CSV file).
QStringList sheetNames(const QString& path);
// Reads every row of the file (.xlsx: the sheet named, else the first; .csv by its encoding). Throws
// SheetFileError for a file that cannot be read as such.
void readSheetFile(const QString& path, const SheetRowSink& sink, const QString& sheet = QString());

// The encoding detected for a CSV file's bytes: "UTF-8" (also with a byte-order mark) or "GB18030".
QString detectCsvEncoding(const QByteArray& bytes);
// Splits CSV text into rows of fields (RFC 4180: quoted fields with "" for a quote, CR LF / LF line ends,
// line breaks inside quotes kept).
QVector<QStringList> parseCsv(const QString& text);

}  // namespace qv
