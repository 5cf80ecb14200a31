#pragma once
// Writes a list (a header row and rows of cell texts, each column of a known kind) to an Excel
// workbook or a CSV file. No widgets: the grids, the command line and the benchmark all call it.
//
// Kinds keep what a spreadsheet needs to know: amounts become numbers with two decimals, areas and
// other measures plain numbers, dates real dates shown "yyyy/m/d", and identifiers stay text so no
// leading zero is lost and no long number turns into 1.1E+17. A text that does not read as its
// column's kind is written as text rather than dropped.
//
// The file is written under a temporary name in the chosen folder and renamed over the chosen name
// only when complete; a cancel or a failure removes the temporary file and leaves any earlier file
// of that name as it was.
#include <QString>
#include <QVector>
#include <functional>
#include <stdexcept>

namespace qv {

enum class ExportKind { Text, Integer, Number, Amount, Date };
enum class ExportFormat { Xlsx, Csv };

struct ExportColumn {
    QString header;
    ExportKind kind = ExportKind::Text;
    double widthChars = 12;   // column width in characters of the default font
};

// The cells, read one at a time in row order, so that a long list is never copied whole.
class ExportRows {
public:
    virtual ~ExportRows() = default;
    virtual qint64 rowCount() const = 0;
    // The text of a cell; a null or empty text is an empty cell.
    virtual QString cell(qint64 row, int column) const = 0;
};

struct ExportRequest {
    QString path;
    ExportFormat format = ExportFormat::Xlsx;
    QString sheetName;                  // the workbook's one sheet (cleaned to what Excel accepts)
    QVector<ExportColumn> columns;
    const ExportRows* rows = nullptr;
    // Called now and then with the rows written so far; returning false cancels.
    std::function<bool(qint64 done, qint64 total)> progress;
};

// A failure the user is told about: the message names the file and the reason, in Chinese.
class ExportError : public std::runtime_error {
public:
    explicit ExportError(const QString& message)
        : std::runtime_error(message.toStdString()), message_(message) {}
    const QString& message() const { return message_; }

private:
    QString message_;
};

enum class ExportOutcome { Written, Cancelled };

// Throws ExportError; on Cancelled and on a throw no file is left under the chosen name (an earlier
// file of that name stays unchanged).
ExportOutcome writeExport(const ExportRequest& request);

// The kind of a stored column, from the schema: identifiers (numbers of units, contracts,
// receipts, ID cards, telephones...) are text even where stored as whole numbers. Text when the
// name is not a stored column.
ExportKind exportKindOfField(const QString& fieldName);

// "xlsx" / "csv" (case-insensitive); nullopt-like: returns false for anything else.
bool parseExportFormat(const QString& text, ExportFormat* format);
QString exportSuffix(ExportFormat format);   // "xlsx" or "csv"

// The longest text a workbook cell holds; longer texts are cut there (a CSV keeps them whole).
constexpr int kXlsxMaxCellChars = 32767;

}  // namespace qv
