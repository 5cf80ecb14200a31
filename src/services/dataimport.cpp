/*
 * Reads a spreadsheet of unit types, units or customers, checks every data row against the fixed
 * field table in targets(), and compares it with what the database holds. The result is a plan
 * that marks each row as add, update, unchanged or refused. planImport builds that plan and writes
 * nothing. applyImport later writes the plan's added and updated rows in one transaction, with one
 * audit record for each. saveImportReport writes the summary and the refused rows to an xlsx or
 * CSV file. Every lookup by target goes through the same static table, so a field's position there
 * is also its index in a mapping.
 */
#include "services/dataimport.h"
#include "core/db/audit.h"
#include "core/db/dberror.h"
#include "model/schema.h"
#include "model/unitnumber.h"
#include "services/export/export.h"
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QSaveFile>
#include <QSet>
#include <QSqlError>
#include <QSqlQuery>
#include <cfloat>
#include <cmath>

namespace qv {

namespace {
using T = ValueType;

// Each entry lists the target, its command-line name, its table and its fields, with the key field
// first. A field's initialiser follows ImportField's order: column, caption, aliases, type,
// required, identifier, maxLength. planImport refers to values by table column index, so the
// table's column order matters as well as the field order.
const QVector<ImportTargetDef>& targets()
{
    static const QVector<ImportTargetDef> defs = {
        {ImportTarget::UnitTypes, "unittypes", "户型",
         {{"Hst_ID", "户型编号", {}, T::Text, true, true},
          {"Hst_buildarea", "建筑面积", {}, T::Single, true},
          {"Hst_usearea", "套内面积", {}, T::Single, true},
          {"Hst_type", "房型", {"户型"}, T::Text, true},
          {"Hst_memo", "简介", {"户型简介"}, T::Text, false, false, 32767}}},
        {ImportTarget::Units, "units", "楼盘",
         {{"hos_id", "楼盘编号", {}, T::Text, true, true},
          {"hos_hstid", "户型编号", {}, T::Text, true, true},
          {"hos_price", "报价", {"价格"}, T::Currency, true}}},
        {ImportTarget::Customers, "customers", "客户资料",
         {{"Hon_ID", "身份证号", {}, T::Text, true, true},
          {"Hon_name", "姓名", {}, T::Text, true},
          {"Hon_sex", "性别", {}, T::Text, true},
          {"Hon_tel", "电话", {}, T::Text, false, true},
          {"Hon_handset", "手机", {}, T::Text, false, true},
          {"Hon_duty", "职业", {}, T::Text},
          {"Hon_birthday", "出生日期", {}, T::Date, true},
          {"Hon_email", "电子邮件", {}, T::Text},
          {"Hon_carcode", "车牌号", {}, T::Text},
          {"Hon_zip", "邮编", {}, T::Text, false, true},
          {"Hon_addr", "通信地址", {}, T::Text},
          {"Hon_memo", "备注", {}, T::Text, false, false, 32767}}},
    };
    return defs;
}

// Trims first, then drops any trailing full-width or ASCII colons, then removes all whitespace.
// For example, " 户 型编号： " becomes "户型编号", so a header can match a caption despite spacing or a
// colon.
QString normalisedCaption(QString s)
{
    s = s.trimmed();
    while (s.endsWith(u'：') || s.endsWith(u':')) s.chop(1);
    s.remove(QRegularExpression("\\s"));
    return s;
}

// Gives the text that the preview, the report and the blank-row check see. Number, text and error
// cells fall to the default branch and show their own text.
QString cellAsText(const SheetCell& c)
{
    switch (c.kind) {
    case SheetCell::Kind::Empty: return {};
    case SheetCell::Kind::Date: return dateText(c.date);
    case SheetCell::Kind::FormulaWithoutValue: return "(公式)";
    default: return c.text;
    }
}

QDate dateFromText(const QString& text)
{
    // Accepts year, month and day separated by "/", "-", "." or 年/月, with an optional trailing 日.
    // For example, "2024年3月5日" gives 2024-03-05. A text that does not match gives a null QDate. A
    // match with impossible parts, such as month 13, gives an invalid QDate, which convert reports
    // as not a valid date.
    static const QRegularExpression re(R"(^\s*(\d{4})\s*[/\-.年]\s*(\d{1,2})\s*[/\-.月]\s*(\d{1,2})\s*日?\s*$)");
    const auto m = re.match(text);
    if (!m.hasMatch()) return {};
    return QDate(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
}

// A value as stored, in the form the grid shows it: the same text means the same stored value.
QString comparable(const QVariant& v, ValueType t)
{
    // A Currency is compared through its own text form, so two amounts match only when they are
    // exactly equal. Every other type goes through cellText. Change detection and rowCells both
    // rely on this text.
    if (t == T::Currency && v.canConvert<Currency>() && v.userType() == qMetaTypeId<Currency>())
        return v.value<Currency>().toString();
    return cellText(v, t);
}

struct Converted {
    QVariant value;
    QString error;
};

// The checks run in a fixed order, and the first failure wins: a formula without a value, an error
// cell, emptiness, a leading "=", then the type rules. An empty optional field gives a null value
// and no error.
Converted convert(const ImportField& f, const SheetCell& cell)
{
    const QString name = f.caption;
    if (cell.kind == SheetCell::Kind::FormulaWithoutValue)
        return {{}, name + "是没有计算结果的公式，请在Excel中重新计算并保存后再导入"};
    if (cell.kind == SheetCell::Kind::Error) return {{}, name + "单元格有错误值：" + cell.text};
    const bool empty = cell.kind == SheetCell::Kind::Empty ||
                       (cell.kind == SheetCell::Kind::Text && cell.text.trimmed().isEmpty());
    if (empty) {
        if (f.required) return {{}, name + "不能为空"};
        return {QVariant(), {}};
    }
    // A text that starts like a formula would become one when the list is opened in a spreadsheet again.
    if (cell.kind == SheetCell::Kind::Text && cell.text.trimmed().startsWith('='))
        return {{}, name + "的内容以“=”开头，像是公式，请改为普通文本"};

    switch (f.type) {
    case T::Single: {
        std::optional<double> d;
        if (cell.kind == SheetCell::Kind::Number) d = cell.number;
        else if (cell.kind == SheetCell::Kind::Text) d = parseNumber(cell.text);
        if (!d) return {{}, name + "请输入数字：" + cellAsText(cell)};
        // Infinities and values beyond float range are refused before the narrowing cast. For
        // example, 1e40 is reported as out of range instead of being stored as infinity.
        if (!std::isfinite(*d) || std::fabs(*d) > FLT_MAX) return {{}, name + "超出范围：" + cellAsText(cell)};
        return {QVariant(float(*d)), {}};
    }
    case T::Currency: {
        if (cell.kind != SheetCell::Kind::Number && cell.kind != SheetCell::Kind::Text)
            return {{}, name + "请输入数字：" + cellAsText(cell)};
        // Number cells are also parsed from their text, not from cell.number. When the text reads
        // as a number but not as a Currency, the message says the value is out of range. When it
        // does not read as a number at all, the message asks for a number.
        const auto c = Currency::parse(cell.text.trimmed());
        if (!c) return {{}, name + (parseNumber(cell.text) ? "超出范围：" : "请输入数字：") + cell.text};
        return {QVariant::fromValue(*c), {}};
    }
    case T::Date: {
        QDate d;
        if (cell.kind == SheetCell::Kind::Date) d = cell.date;
        else if (cell.kind == SheetCell::Kind::Text) d = dateFromText(cell.text);
        else return {{}, name + "不是日期：" + cellAsText(cell)};
        if (!d.isValid()) return {{}, name + "不是有效的日期：" + cellAsText(cell)};
        return {QVariant(d), {}};
    }
    default: break;
    }
    // Text columns.
    QString text;
    // A whole, non-negative number below 1e8 in 楼盘编号 is padded to 8 digits, so 1203 becomes
    // "00001203". Any other number in an identifier field is refused, including a fractional 楼盘编号.
    // Other text fields take the cell's own text.
    if (cell.kind == SheetCell::Kind::Number) {
        const bool unitNumber = f.column == "hos_id";
        const bool whole = cell.number == std::floor(cell.number) && std::fabs(cell.number) < 1e8 && cell.number >= 0;
        if (unitNumber && whole) {
            text = QString::number(qint64(cell.number)).rightJustified(8, '0');
        } else if (f.identifier) {
            return {{}, name + "在文件中存为数字（" + cell.text +
                            "），可能已丢失前导零或位数，请将该列设为文本格式后重新填写"};
        } else {
            text = cell.text;
        }
    } else if (cell.kind == SheetCell::Kind::Date) {
        text = dateText(cell.date);
    } else {
        text = cell.text.trimmed();
    }
    // The length is checked after trimming and counts QString characters.
    if (text.size() > f.maxLength) return {{}, QString("%1超过%2个字符").arg(name).arg(f.maxLength)};
    return {QVariant(text), {}};
}

}  // namespace

// Each ImportTarget value has an entry in targets(), so the fallback to the first entry is not
// reached for those values.
const ImportTargetDef& importTargetDef(ImportTarget t)
{
    for (const auto& d : targets())
        if (d.target == t) return d;
    return targets().front();
}

// Matches the command-line name regardless of case.
std::optional<ImportTarget> importTargetByName(const QString& name)
{
    for (const auto& d : targets())
        if (d.name.compare(name, Qt::CaseInsensitive) == 0) return d.target;
    return std::nullopt;
}

// The table name must match exactly.
std::optional<ImportTarget> importTargetByTable(const QString& table)
{
    for (const auto& d : targets())
        if (d.table == table) return d.target;
    return std::nullopt;
}

QString outcomeText(ImportRow::Outcome o)
{
    switch (o) {
    case ImportRow::Outcome::Add: return "新增";
    case ImportRow::Outcome::Update: return "更新";
    case ImportRow::Outcome::Unchanged: return "不变";
    case ImportRow::Outcome::Refused: return "拒绝";
    }
    return {};
}

// Accepted rows had their cells cleared in planImport, so their cells are rebuilt from their
// values. The rebuilt row has one blank cell per header column. Each mapped field then fills its
// own file column with the comparable text of its value. Columns that no field maps stay blank.
QStringList rowCells(const ImportPlan& plan, const ImportRow& row)
{
    if (!row.cells.isEmpty() || row.values.isEmpty()) return row.cells;
    const ImportTargetDef& def = importTargetDef(plan.target);
    const TableDef* table = findTable(def.table);
    QStringList cells;
    for (int c = 0; c < plan.header.size(); ++c) cells << QString();
    for (int f = 0; f < def.fields.size(); ++f) {
        const int col = plan.mapping.value(f, -1);
        if (col < 0 || col >= cells.size()) continue;
        const int at = table->columnIndex(def.fields[f].column);
        cells[col] = comparable(row.values.value(at), table->columns[at].type);
    }
    return cells;
}

int ImportPlan::count(ImportRow::Outcome o) const
{
    int n = 0;
    for (const auto& r : rows) n += r.outcome == o ? 1 : 0;
    return n;
}

QString importSummary(const ImportPlan& plan)
{
    return QString("新增 %1 行，更新 %2 行，不变 %3 行，拒绝 %4 行")
        .arg(plan.count(ImportRow::Outcome::Add))
        .arg(plan.count(ImportRow::Outcome::Update))
        .arg(plan.count(ImportRow::Outcome::Unchanged))
        .arg(plan.count(ImportRow::Outcome::Refused));
}

// The callback returns false once `rows` rows are collected, which stops the read. At least one
// row is kept even when `rows` is zero or less, because the check runs after each row is appended.
QVector<QStringList> previewRows(const QString& path, const QString& sheet, int rows)
{
    QVector<QStringList> out;
    readSheetFile(path, [&](int, const SheetRow& row) {
        QStringList cells;
        for (const auto& c : row) cells << cellAsText(c);
        out << cells;
        return out.size() < rows;
    }, sheet);
    return out;
}

// Each field gets the lowest-numbered header column whose normalised text equals its caption or
// one of its aliases. The result is indexed by field position.
QVector<int> automaticMapping(ImportTarget t, const QStringList& header)
{
    const ImportTargetDef& def = importTargetDef(t);
    QVector<int> mapping;
    for (const ImportField& f : def.fields) {
        int found = -1;
        QStringList names = f.aliases;
        names.prepend(f.caption);
        for (int i = 0; i < header.size() && found < 0; ++i)
            for (const QString& n : names)
                if (normalisedCaption(header[i]) == normalisedCaption(n)) found = i;
        mapping << found;
    }
    return mapping;
}

ImportPlan planImport(clsCurrentDb& db, const ImportOptions& options)
{
    const ImportTargetDef& def = importTargetDef(options.target);
    const TableDef* table = findTable(def.table);
    if (!table) throw DbError("未知的表：" + def.table);
    ImportPlan plan;
    plan.target = options.target;

    // What the database holds now: rows by key, and for units the unit types they may name.
    QHash<QString, QVariantList> existing;
    {
        // Loads the whole table, keyed by the text of column 0. Both the existing-row merge and
        // the Add/Update decision depend on column 0 being the key.
        auto rs = db.OpenRecordset("select * from " + table->name);
        for (int i = 0; i < rs->RecordCount(); ++i) {
            QVariantList values;
            for (int c = 0; c < table->columns.size(); ++c) values << rs->row(i).value(c);
            existing.insert(values.value(0).toString(), values);
        }
    }
    // Unit types are read once, before the file, so a unit may only name a type already stored,
    // not one added by the same import.
    QSet<QString> unitTypes;
    if (options.target == ImportTarget::Units) {
        const TextColumn ids = db.ReadTextColumn("select Hst_ID from 户型");
        for (int i = 0; i < ids.size(); ++i) unitTypes.insert(ids.at(i));
    }

    QHash<QString, int> seenKeys;   // key -> row number of its first occurrence in the file
    bool haveHeader = false;
    readSheetFile(options.path, [&](int rowNumber, const SheetRow& row) {
        // The first row the reader delivers is the header. The mapping is fixed here, and a
        // required field without a column stops the whole plan with a DbError.
        if (!haveHeader) {
            for (const auto& c : row) plan.header << cellAsText(c);
            plan.mapping = options.mapping.isEmpty() ? automaticMapping(options.target, plan.header) : options.mapping;
            for (int f = 0; f < def.fields.size(); ++f)
                if (def.fields[f].required && plan.mapping.value(f, -1) < 0)
                    throw DbError("文件中没有对应“" + def.fields[f].caption + "”的列，请在列对应中指定。");
            haveHeader = true;
            return true;
        }
        // A fully blank row is skipped and leaves no entry in the plan.
        bool blank = true;
        for (const auto& c : row) blank = blank && cellAsText(c).trimmed().isEmpty();
        if (blank) return true;   // spreadsheets often end in empty rows

        ImportRow r;
        r.rowNumber = rowNumber;
        for (const auto& c : row) r.cells << cellAsText(c);
        // The table's columns in order. A field the file does not give keeps what an existing row has,
        // and stays null in a new one.
        QVariantList values;
        // Records which table columns the file supplied, so that the merge below can tell a
        // supplied null apart from a field the file omits.
        QVector<bool> given(table->columns.size(), false);
        for (int c = 0; c < table->columns.size(); ++c) values << QVariant();
        QString why;
        // Conversion stops at the first field that fails, so a row reports only one reason.
        for (int f = 0; f < def.fields.size(); ++f) {
            const int col = plan.mapping.value(f, -1);
            if (col < 0) continue;
            const SheetCell cell = col < row.size() ? row[col] : SheetCell();
            Converted v = convert(def.fields[f], cell);
            if (!v.error.isEmpty()) {
                why = v.error;
                break;
            }
            const int at = table->columnIndex(def.fields[f].column);
            values[at] = v.value;
            given[at] = true;
        }
        if (why.isEmpty() && options.target == ImportTarget::UnitTypes) {
            // The layout is matched against unitLayouts() after normalisation, and the list's own
            // spelling is stored. Column 5 is always set to the key, whatever the file says.
            const QString layout = normalisedCaption(values[3].toString());
            QString canonical;
            for (const QString& l : unitLayouts())
                if (normalisedCaption(l) == layout) canonical = l;
            if (canonical.isEmpty()) why = "房型应为以下之一：" + unitLayouts().join("、");
            values[3] = canonical;
            values[5] = values[0];   // the picture is named after the unit type
        }
        if (why.isEmpty() && options.target == ImportTarget::Units) {
            // The length check uses the converted text before formatting. Only 8-character numbers
            // pass, and the stored value is the formatted one.
            const QString number = formatUnitNumber(values[0].toString());
            if (values[0].toString().size() != 8) why = "楼盘编号格式不对，应该为“00000000”";
            else if (!unitTypes.contains(values[1].toString())) why = "户型编号“" + values[1].toString() + "”不存在";
            values[0] = number;
        }
        if (why.isEmpty() && options.target == ImportTarget::Customers) {
            const QString sex = values[2].toString();
            if (sex != "男" && sex != "女") why = "性别应为“男”或“女”";
        }
        const QString key = values[0].toString();
        // Only accepted rows are entered in seenKeys, at the insert below. So a later row is
        // refused as a duplicate only of an earlier accepted row, and its message names that row's
        // number.
        if (why.isEmpty()) {
            const auto dup = seenKeys.constFind(key);
            if (dup != seenKeys.cend())
                why = QString("与文件第%1行的%2重复").arg(*dup).arg(def.fields[0].caption);
        }
        if (!why.isEmpty()) {
            r.outcome = ImportRow::Outcome::Refused;
            r.reason = why;
            plan.rows << r;
            return true;
        }
        // Accepted rows drop their cells to keep memory down. The branch that refuses an existing
        // row with different content fills them again for the report.
        r.cells.clear();
        seenKeys.insert(key, rowNumber);
        const auto old = existing.constFind(key);
        // For an existing key, columns the file did not supply keep their stored values. Unit-type
        // column 5 is the exception, because it was already set from the key. For a new key these
        // columns stay null.
        if (old != existing.cend())
            for (int c = 0; c < table->columns.size(); ++c)
                if (!given[c] && !(options.target == ImportTarget::UnitTypes && c == 5)) values[c] = old->value(c);
        if (old == existing.cend()) {
            r.outcome = ImportRow::Outcome::Add;
            r.values = values;
        } else {
            // Column 0 is skipped because the key is equal by construction. Each other column
            // whose comparable text differs becomes one audit change. If none differ, the row is
            // Unchanged.
            for (int c = 1; c < table->columns.size(); ++c) {
                const ValueType t = table->columns[c].type;
                if (comparable(old->value(c), t) != comparable(values[c], t))
                    r.changes << auditChange(table->columns[c].name, comparable(old->value(c), t), comparable(values[c], t));
            }
            if (r.changes.isEmpty()) {
                r.outcome = ImportRow::Outcome::Unchanged;
                r.values = values;
            } else if (options.updateExisting) {
                r.outcome = ImportRow::Outcome::Update;
                r.values = values;
            } else {
                r.outcome = ImportRow::Outcome::Refused;
                r.reason = def.fields[0].caption + "已存在且内容不同（未选择“更新已有记录”）";
                for (const auto& c : row) r.cells << cellAsText(c);
            }
        }
        plan.rows << r;
        return true;
    }, options.sheet);
    if (!haveHeader) throw DbError("文件是空的，没有可导入的行。");
    return plan;
}

namespace {
// Amounts go in as Currency: the dialect stores them exactly or refuses them.
QVariant bound(const Dialect& d, const QVariant& v) { return d.bindValue(v); }
}  // namespace

// Both statements are prepared once and reused for every row. The update sets columns 1 and up and
// matches on the table's key. The commit comes only after every row and its audit record have been
// written. Unchanged and Refused rows are skipped.
ImportResult applyImport(clsCurrentDb& db, const ImportPlan& plan, const QString& screen)
{
    const ImportTargetDef& def = importTargetDef(plan.target);
    const TableDef* table = findTable(def.table);
    QStringList cols, marks, sets;
    for (int c = 0; c < table->columns.size(); ++c) {
        cols << table->columns[c].name;
        marks << "?";
        if (c > 0) sets << table->columns[c].name + " = ?";
    }
    ImportResult result;
    Transaction t(db);
    QSqlQuery insert(db.connection()), update(db.connection());
    const Dialect& d = db.dialect();
    if (!insert.prepare("insert into " + table->name + " (" + cols.join(", ") + ") values (" + marks.join(", ") + ")"))
        throw db.failure(insert.lastError());
    if (!update.prepare("update " + table->name + " set " + sets.join(", ") + " where " + table->key + " = ?"))
        throw db.failure(update.lastError());
    for (const ImportRow& r : plan.rows) {
        if (r.outcome == ImportRow::Outcome::Add) {
            for (int c = 0; c < r.values.size(); ++c) insert.bindValue(c, bound(d, r.values[c]));
            // The error is rethrown with the spreadsheet row number in its text, and its kind is
            // kept.
            if (!insert.exec()) {
                const DbError e = db.failure(insert.lastError());
                throw DbError(QString("第%1行写入失败，没有导入任何数据：").arg(r.rowNumber) + e.description(), e.kind());
            }
            writeAudit(db, {"新增", screen, table->name, r.values[0].toString(), {}});
            ++result.added;
        } else if (r.outcome == ImportRow::Outcome::Update) {
            for (int c = 1; c < r.values.size(); ++c) update.bindValue(c - 1, bound(d, r.values[c]));
            // There are values.size() - 1 "set" placeholders, so the key binds to the last
            // position, which is the where clause.
            update.bindValue(int(r.values.size()) - 1, r.values[0]);
            // No SQL error but not exactly one row affected means the row was deleted after
            // planning. That case is reported as ChangedMeanwhile.
            if (!update.exec() || update.numRowsAffected() != 1) {
                const DbError e = update.lastError().isValid() ? db.failure(update.lastError())
                                                               : DbError("该行已被其他工作站删除。", DbErrorKind::ChangedMeanwhile);
                throw DbError(QString("第%1行更新失败，没有导入任何数据：").arg(r.rowNumber) + e.description(), e.kind());
            }
            writeAudit(db, {"修改", screen, table->name, r.values[0].toString(), r.changes});
            ++result.updated;
        }
    }
    t.commit();
    return result;
}

namespace {
// The report's rows for the list writer: the summary, then every refused row.
class ReportRows : public ExportRows {
public:
    // Stores the indices of the refused rows. Report row 0 is the summary, and report row n shows
    // refused row n-1. The class keeps a reference to the plan, so the plan must outlive it, as it
    // does inside saveImportReport.
    explicit ReportRows(const ImportPlan& plan) : plan_(plan)
    {
        for (int i = 0; i < plan.rows.size(); ++i)
            if (plan.rows[i].outcome == ImportRow::Outcome::Refused) refused_ << i;
    }
    qint64 rowCount() const override { return refused_.size() + 1; }
    QString cell(qint64 row, int column) const override
    {
        if (row == 0) return column == 0 ? importSummary(plan_) : QString();
        const ImportRow& r = plan_.rows[refused_[int(row - 1)]];
        if (column == 0) return QString::number(r.rowNumber);
        if (column == 1) return outcomeText(r.outcome);
        if (column == 2) return r.reason;
        // After row number, outcome and reason, column k shows file cell k-3. A cell beyond the
        // row's cells shows as empty.
        return r.cells.value(column - 3);
    }

private:
    const ImportPlan& plan_;
    QVector<int> refused_;
};
}  // namespace

void saveImportReport(const ImportPlan& plan, const QString& path)
{
    // Every column is exported as text. An ExportError is turned into a DbError, so callers handle
    // only one exception type.
    if (path.endsWith(".xlsx", Qt::CaseInsensitive)) {
        // Every column text: the refused cells go back as the file had them, for fixing and re-importing.
        QVector<ExportColumn> columns{{"行号", ExportKind::Text, 8}, {"结果", ExportKind::Text, 6}, {"原因", ExportKind::Text, 40}};
        for (const QString& h : plan.header) columns.push_back({h, ExportKind::Text, 14});
        const ReportRows rows(plan);
        ExportRequest request;
        request.path = path;
        request.format = ExportFormat::Xlsx;
        request.sheetName = "导入报告";
        request.columns = columns;
        request.rows = &rows;
        try {
            writeExport(request);
        } catch (const ExportError& e) {
            throw DbError(e.message());
        }
        return;
    }
    // A field is quoted when it contains a quote, comma, CR or LF, or when it starts or ends with
    // a space. Inner quotes are doubled, so a"b becomes "a""b".
    auto csvField = [](QString s) {
        if (s.contains(QRegularExpression("[\",\r\n]")) || s.startsWith(' ') || s.endsWith(' '))
            s = "\"" + s.replace("\"", "\"\"") + "\"";
        return s;
    };
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        throw DbError(QString("无法写入文件 %1：%2").arg(path, f.errorString()));
    // The UTF-8 byte-order mark comes first. All lines are built in memory and written in one
    // call.
    QByteArray out("\xEF\xBB\xBF");
    auto line = [&](const QStringList& fields) {
        QStringList q;
        for (const QString& s : fields) q << csvField(s);
        out += q.join(',').toUtf8() + "\r\n";
    };
    // The order is the summary line alone, then a header of three fixed columns plus the file's
    // own header, then one line per refused row.
    line({importSummary(plan)});
    QStringList head{"行号", "结果", "原因"};
    head += plan.header;
    line(head);
    for (const ImportRow& r : plan.rows) {
        if (r.outcome != ImportRow::Outcome::Refused) continue;
        QStringList fields{QString::number(r.rowNumber), outcomeText(r.outcome), r.reason};
        fields += r.cells;
        line(fields);
    }
    // A short write or a failed commit both raise a DbError. With QSaveFile, the target path is
    // replaced only when commit succeeds.
    if (f.write(out) != out.size() || !f.commit())
        throw DbError(QString("无法写入文件 %1：%2").arg(path, f.errorString()));
}

}  // namespace qv
