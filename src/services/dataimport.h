#pragma once
// Bringing unit types, units and customers in from a spreadsheet: each row checked by the rules the
// registration screens apply to typed input, a plan of what each row would do, then all accepted rows
// written in one transaction (nothing when anything fails).
#include "core/db/currentdb.h"
#include "model/choicelists.h"   // unitLayouts(), checked on import
#include "model/values.h"
#include "services/sheetfile.h"
#include <QString>
#include <QStringList>
#include <QVector>
#include <optional>

namespace qv {

enum class ImportTarget { UnitTypes, Units, Customers };

struct ImportField {
    QString column;        // the table's column
    QString caption;       // the registration screen's caption, matched against the file's headers
    QStringList aliases;   // other captions the screens show for it (grid header, label)
    ValueType type = ValueType::Text;
    bool required = false;
    bool identifier = false;   // a number cell here has lost digits or leading zeros: refused
    int maxLength = 255;
};

struct ImportTargetDef {
    ImportTarget target;
    QString name;            // command-line name: unittypes, units, customers
    QString table;           // 户型, 楼盘, 客户资料
    QVector<ImportField> fields;   // what the file may hold, key first
};

const ImportTargetDef& importTargetDef(ImportTarget t);
std::optional<ImportTarget> importTargetByName(const QString& name);   // unittypes | units | customers
std::optional<ImportTarget> importTargetByTable(const QString& table); // 户型 | 楼盘 | 客户资料

// The first rows of the file as text, for the preview (header included).
QVector<QStringList> previewRows(const QString& path, const QString& sheet = QString(), int rows = 10);
// For each field of the target, the file column whose header equals its caption (or -1).
QVector<int> automaticMapping(ImportTarget t, const QStringList& header);

struct ImportOptions {
    ImportTarget target = ImportTarget::UnitTypes;
    QString path;
    QString sheet;               // empty: the first sheet
    bool updateExisting = false; // 更新已有记录
    QVector<int> mapping;        // per field of the target: the file's column, -1 when absent; empty: automatic
};

struct ImportRow {
    enum class Outcome { Add, Update, Unchanged, Refused };
    int rowNumber = 0;       // as the spreadsheet numbers it
    Outcome outcome = Outcome::Refused;
    QString reason;          // why refused
    QStringList cells;       // a refused row's cells as text, in file column order (for the report); an
                             // accepted row keeps only its values, so a long file is not held twice
    QVariantList values;     // the table's columns in table order (all but refused rows)
    QStringList changes;     // for an update: what changes, "字段: 旧值 -> 新值"
};

struct ImportPlan {
    ImportTarget target = ImportTarget::UnitTypes;
    QStringList header;
    QVector<int> mapping;
    QVector<ImportRow> rows;     // every data row in file order
    int count(ImportRow::Outcome o) const;
};

QString outcomeText(ImportRow::Outcome o);   // 新增, 更新, 不变, 拒绝
// A row's cells in file column order: a refused row's own, an accepted row's from its checked values.
QStringList rowCells(const ImportPlan& plan, const ImportRow& row);

// Reads and checks the whole file against the database; writes nothing. Throws SheetFileError for a
// file that cannot be read, DbError for a mapping without the key or a required field.
ImportPlan planImport(clsCurrentDb& db, const ImportOptions& options);

struct ImportResult {
    int added = 0;
    int updated = 0;
};
// Writes the plan's added and updated rows in one write transaction, each with its audit record;
// on any failure nothing is written and the DbError propagates.
ImportResult applyImport(clsCurrentDb& db, const ImportPlan& plan, const QString& screen = QStringLiteral("数据导入"));

// The report: one line per refused row (row number, reason, its cells) after a summary; written as an
// Excel workbook (a path ending in .xlsx) or as CSV (UTF-8 with a byte-order mark, CRLF), to a temporary
// name renamed when complete. Throws DbError.
void saveImportReport(const ImportPlan& plan, const QString& path);
// The summary line: "新增 N 行，更新 N 行，不变 N 行，拒绝 N 行".
QString importSummary(const ImportPlan& plan);

}  // namespace qv
