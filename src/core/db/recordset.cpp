/*
 * Loads a query's whole result into memory when constructed, then serves cursor moves, field reads
 * and one pending edit at a time. Rows come from the SQLite or PostgreSQL native readers when they
 * accept the session, otherwise from the Qt driver. Column types come from the schema or, for
 * computed columns, from the values read. Edits collect in a buffer (AddNew or setValue), and
 * Update, Delete and AppendRows write them to the single base table found in the SQL. Each write
 * is written to the audit trail with the change before the in-memory rows are replaced. After
 * Close, every operation that checks requireOpen throws.
 */
#include "core/db/recordset.h"
#include "core/db/audit.h"
#include "core/db/currentdb.h"
#include "core/db/pgnative.h"
#include "core/db/pgwrite.h"
#include "core/db/sqlitenative.h"
#include "core/db/dberror.h"
#include "model/schema.h"
#include <algorithm>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlField>
#include <QSqlRecord>
#include <optional>

namespace qv {

namespace {
// Thrown when an update returns no row, a delete removes none, or a batch insert stores fewer rows
// than it sent.
const QString kChangedMeanwhile =
    "该记录已被其他用户修改或删除，本次修改没有保存。请关闭本窗口后重新打开，再进行操作。";

// "select <list> from <one table> [where ...|order by ...]": the table changes are written to.
QString singleBaseTable(const QString& sql)
{
    // Captures the first name after "from", allows an optional alias, and allows only where or
    // order by after it. A join, comma list, subquery, group by or limit does not match, so the
    // recordset stays read-only. Example: "select a, b from Orders o where x = 1" yields "Orders".
    static const QRegularExpression re(
        R"(^\s*select\s+(?:distinct\s+)?(.+?)\s+from\s+([^\s,()]+)(?:\s+(?:as\s+)?[^\s,()]+)?\s*(?:(?:where|order\s+by)\b.*)?$)",
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
    auto m = re.match(sql);
    if (!m.hasMatch()) return {};
    const QString table = m.captured(2);
    // A "from" followed directly by the keyword names no table.
    if (table.compare("where", Qt::CaseInsensitive) == 0) return {};
    // Returns the schema's spelling; a table unknown to the schema leaves the recordset read-only.
    return findTable(table) ? findTable(table)->name : QString();
}

}  // namespace

// A whole-table listing ("select * from T", "select T.col from T") lists its rows in key order (append
// order for a keyless table): with indexes on a table the engine may otherwise walk a smaller index.
QString withKeyOrder(const QString& sql, const Dialect& dialect)
{
    // Rejects distinct, parentheses (functions, subqueries) and anything after the table name,
    // including an alias or a where.
    static const QRegularExpression re(R"(^\s*select\s+(?!distinct\b)[^()]+?\s+from\s+([^\s,()]+)\s*$)",
                                       QRegularExpression::CaseInsensitiveOption);
    auto m = re.match(sql);
    if (!m.hasMatch()) return sql;
    const TableDef* t = findTable(m.captured(1));
    if (!t) return sql;
    // Example: "select * from Orders" with key "id" becomes "select * from Orders order by id".
    if (t->key.isEmpty() && dialect.appendOrder().isEmpty()) return sql;   // the relation keeps append order
    return sql + " order by " + (t->key.isEmpty() ? dialect.appendOrder() : t->key);
}

namespace {
// Only the native readers get these dialect-bound values; the driver path below passes the raw
// params to db->run.
QVariantList boundValues(const Dialect& dialect, const QVariantList& params)
{
    QVariantList out;
    out.reserve(params.size());
    for (const auto& p : params) out << dialect.bindValue(p);
    return out;
}
}  // namespace

Recordset::Recordset(clsCurrentDb* db, const QString& sql, const QVariantList& params) : db_(db)
{
    const Dialect& dialect = db->dialect();
    const QString text = withKeyOrder(sql, dialect);
    // Parallel to names_: true where the column is found in the schema, false for computed ones.
    QVector<bool> known;
    // A read: after a server restart it runs once more on the new connection.
    db->read([&] {
        // The lambda may run a second time, so every result of an earlier attempt is dropped
        // first.
        names_.clear();
        rows_.clear();
        types_.clear();
        known.clear();
        ResultTable native;
        const QVariantList bound = boundValues(dialect, params);
        // Each native reader returns false when it cannot take the session, and the driver path
        // below then runs.
        if (sqliteReadAll(db->connection(), text, bound, native) || pgReadAll(*db, text, bound, native)) {
            names_ = std::move(native.names);
            rows_ = std::move(native.rows);
            for (const QString& name : names_) {
                const ColumnDef* c = findColumn(name);
                // An unknown column is provisionally Text; the loop after the read refines it.
                types_ << (c ? c->type : ValueType::Text);
                known << (c != nullptr);
            }
            return;
        }
        QSqlQuery q(db->connection());
        db->run(q, text, params);
        const QSqlRecord rec = q.record();
        const int n = rec.count();
        for (int i = 0; i < n; ++i) {
            names_ << rec.fieldName(i);
            const ColumnDef* c = findColumn(rec.fieldName(i));
            types_ << (c ? c->type : ValueType::Text);
            known << (c != nullptr);
        }
        RowBuilder r(n);   // one builder for the result: its rows share chunks
        while (q.next()) {
            for (int i = 0; i < n; ++i) {
                QVariant raw = q.value(i);
                // Schema columns convert by their declared type, computed ones by the type the
                // driver reports.
                r.setValue(i, known[i] ? dialect.readValue(raw, types_[i]) : dialect.readComputed(raw, rec.field(i).typeID()));
            }
            rows_.push_back(r.take());
        }
        // A fetch that failed half-way is a failure, not a shorter list.
        if (q.lastError().isValid()) throw db->failure(q.lastError());
        // Releases the driver's result before the lambda returns.
        q.finish();
    });
    // Computed fields (counts, sums) take their type from what the engine returned.
    for (int i = 0; i < names_.size(); ++i) {
        // The first non-null value decides the type, and a column that is null in every row stays
        // Text. Example: count(*) returned as LongLong becomes Integer.
        if (known[i]) continue;
        for (const Row& r : rows_) {
            if (r.isNull(i)) continue;
            switch (r.value(i).typeId()) {
            case QMetaType::Double: case QMetaType::Float: types_[i] = ValueType::Double; break;
            case QMetaType::Int: case QMetaType::LongLong: case QMetaType::UInt: case QMetaType::ULongLong:
                types_[i] = ValueType::Integer; break;
            default: types_[i] = ValueType::Text; break;
            }
            break;
        }
    }
    // Reads the caller's SQL; the added order by would match the pattern anyway.
    baseTable_ = singleBaseTable(sql);
    // -1 on an empty result puts the cursor before the first row, so requireCurrent throws.
    pos_ = rows_.isEmpty() ? -1 : 0;
}

void Recordset::requireOpen() const
{
    if (!open_) throw DbError("对象关闭时，不允许操作。");
}

void Recordset::requireCurrent() const
{
    requireOpen();
    // A current record needs 0 <= pos_ < row count; -1 and the row count are the two ends.
    if (pos_ < 0 || pos_ >= rows_.size()) throw DbError("BOF 或 EOF 中有一个是“真”，或者当前记录已被删除，所需的操作要求一个当前的记录。");
}

void Recordset::MoveFirst() { requireOpen(); pos_ = rows_.isEmpty() ? -1 : 0; }
// On an empty result this gives -1, the same as MoveFirst.
void Recordset::MoveLast() { requireOpen(); pos_ = int(rows_.size()) - 1; }
void Recordset::MoveNext()
{
    requireOpen();
    // pos_ may step onto the row count (the end) but not past it.
    if (pos_ >= rows_.size()) throw DbError("BOF 或 EOF 中有一个是“真”，所需的操作要求一个当前的记录。");
    ++pos_;
}
void Recordset::MovePrevious()
{
    requireOpen();
    if (pos_ < 0) throw DbError("BOF 或 EOF 中有一个是“真”，所需的操作要求一个当前的记录。");
    --pos_;
}
void Recordset::setAbsolutePosition(int row)
{
    requireOpen();
    // Clamped to the two end positions. Example: 5 rows and row 9 gives 5.
    pos_ = qBound(-1, row, int(rows_.size()));
}

int Recordset::fieldIndex(const QString& name) const
{
    // Case-insensitive; with duplicate names the first one wins.
    for (int i = 0; i < names_.size(); ++i)
        if (names_[i].compare(name, Qt::CaseInsensitive) == 0) return i;
    return -1;
}

QVariant Recordset::field(int i) const
{
    // While an edit is pending, reads return the buffered values, so a value set before Update
    // reads back.
    if (edit_ != Edit::None && pos_ >= 0 && pos_ < rows_.size() && i >= 0 && i < buffer_.size()) return buffer_[i];
    requireCurrent();
    if (i < 0 || i >= names_.size()) throw DbError(QString("在对应所需名称或序数的集合中，未找到项目（%1）。").arg(i));
    return rows_[pos_].value(i);
}

QVariant Recordset::value(int i) const { return field(i); }

QVariant Recordset::value(const QString& name) const
{
    int i = fieldIndex(name);
    if (i < 0) throw DbError("在对应所需名称或序数的集合中，未找到项目（" + name + "）。");
    return value(i);
}

QString Recordset::text(int i) const { return cellText(field(i), fieldType(i)); }
QString Recordset::text(const QString& name) const
{
    int i = fieldIndex(name);
    if (i < 0) throw DbError("在对应所需名称或序数的集合中，未找到项目（" + name + "）。");
    return text(i);
}

void Recordset::AddNew()
{
    requireOpen();
    if (baseTable_.isEmpty()) throw DbError("当前记录集不支持更新。");
    // A pending edit is discarded, not saved.
    if (edit_ != Edit::None) CancelUpdate();
    // A placeholder row keeps pos_ on the new record; CancelUpdate removes it again.
    rows_.push_back(Row(int(names_.size())));
    pos_ = int(rows_.size()) - 1;
    buffer_ = QVector<QVariant>(names_.size());
    changed_ = QVector<bool>(names_.size(), false);
    edit_ = Edit::Add;
}

void Recordset::setValue(int i, const QVariant& v)
{
    if (i < 0 || i >= names_.size()) throw DbError(QString("在对应所需名称或序数的集合中，未找到项目（%1）。").arg(i));
    if (edit_ == Edit::None) {
        requireCurrent();
        if (baseTable_.isEmpty()) throw DbError("当前记录集不支持更新。");
        // The first change to a current row copies that row into the buffer; changed_ decides
        // which columns the statement names.
        buffer_ = rows_[pos_].toVector();
        changed_ = QVector<bool>(names_.size(), false);
        edit_ = Edit::Change;
    }
    buffer_[i] = v;
    changed_[i] = true;
}

void Recordset::setValue(const QString& name, const QVariant& v)
{
    int i = fieldIndex(name);
    if (i < 0) throw DbError("在对应所需名称或序数的集合中，未找到项目（" + name + "）。");
    setValue(i, v);
}

void Recordset::CancelUpdate()
{
    if (edit_ == Edit::Add) {
        rows_.removeLast();
        // Only an added row is removed; a changed row was never touched in rows_.
        pos_ = int(rows_.size()) - 1;
    }
    edit_ = Edit::None;
    buffer_.clear();
    changed_.clear();
}

QString Recordset::whereOriginal(const Row& original, QVariantList& binds) const
{
    const Dialect& d = db_->dialect();
    QStringList conds;
    for (int i = 0; i < names_.size(); ++i) {
        // Every column must match, through the dialect's null-safe comparison, so that null values
        // find the row. The binds follow any set values already in the list, in placeholder order.
        conds << d.notDistinct(names_[i]);
        binds << original.value(i);
    }
    // Identical rows can only occur in the keyless table; the k-th identical row of the result
    // (which lists that table in append order) is the k-th stored one.
    QString pick = " limit 1";
    const TableDef* table = findTable(baseTable_);
    if (table && table->key.isEmpty()) {
        int k = 0;
        for (int r = 0; r < pos_ && r < rows_.size(); ++r)
            if (rows_[r] == original) ++k;
        pick = (d.appendOrder().isEmpty() ? QString() : " order by " + d.appendOrder()) + " limit 1 offset " +
               QString::number(k);
    }
    return d.rowIdentity() + " = (select " + d.rowIdentity() + " from " + d.storageTable(baseTable_) + " where " +
           conds.join(" and ") + pick + ")";
}

void Recordset::storeReturned(const ReturnedRow& returned, QVector<QVariant>& target)
{
    for (int i = 0; i < names_.size(); ++i) {
        // Exact name first, then case-insensitive; the loop does not break, so the last
        // case-insensitive match wins.
        qsizetype at = returned.names.indexOf(names_[i]);
        if (at < 0) {
            for (qsizetype k = 0; k < returned.names.size(); ++k)
                if (returned.names[k].compare(names_[i], Qt::CaseInsensitive) == 0) at = k;
        }
        // Columns the statement did not return keep their buffered value.
        if (at >= 0) target[i] = db_->dialect().readValue(returned.values[at], types_[i]);
    }
}

void Recordset::Update()
{
    requireOpen();
    // With no pending edit there is nothing to send.
    if (edit_ == Edit::None) return;
    const Dialect& d = db_->dialect();
    // The row and its audit record land together: a save on its own gets its own transaction.
    std::optional<Transaction> own;
    // The own transaction exists only when auditing and no write transaction is already open.
    if (audited_ && !db_->inWriteTransaction()) own.emplace(*db_);
    const bool adding = edit_ == Edit::Add;
    QVariantList binds;
    QString sql;
    if (edit_ == Edit::Add) {
        QStringList cols, marks;
        for (int i = 0; i < names_.size(); ++i) {
            if (!changed_[i]) continue;
            cols << names_[i];
            marks << "?";
            binds << buffer_[i];
        }
        // "returning *" brings back values the server filled in, such as defaults and generated
        // keys, with no second query.
        sql = cols.isEmpty() ? "insert into " + baseTable_ + " default values returning *"
                             : "insert into " + baseTable_ + " (" + cols.join(", ") + ") values (" + marks.join(", ") +
                                   ") returning *";
    } else {
        QStringList sets;
        for (int i = 0; i < names_.size(); ++i) {
            if (!changed_[i]) continue;
            sets << names_[i] + " = ?";
            binds << buffer_[i];
        }
        // A change that set no column sends nothing and just closes the edit.
        if (sets.isEmpty()) { CancelUpdate(); return; }
        // Built after the set clauses so that its binds follow the set values.
        const QString where = whereOriginal(rows_[pos_], binds);
        sql = "update " + d.storageTable(baseTable_) + " set " + sets.join(", ") + " where " + where + " returning *";
    }
    ReturnedRow returned;
    // The one-round-trip path goes first; false means the driver's path runs the statement
    // instead.
    if (!db_->runNative(sql, binds, nullptr, &returned)) {
        QSqlQuery q(db_->connection());
        db_->run(q, sql, binds);
        if (q.next()) {
            const QSqlRecord rec = q.record();
            returned.present = true;
            for (int k = 0; k < rec.count(); ++k) {
                returned.names << rec.fieldName(k);
                returned.values << q.value(k);
            }
        }
        q.finish();
    }
    // The edit stays pending so the caller can cancel it; the stored row is untouched.
    if (!returned.present) throw DbError(kChangedMeanwhile);
    QVector<QVariant> stored = buffer_;
    storeReturned(returned, stored);
    // An added row is compared against all nulls, so every value it was given is listed.
    lastChanges_ = describeChanges(adding ? QVector<QVariant>(names_.size()) : rows_[pos_].toVector(), stored);
    if (audited_) {
        writeAudit(*db_, {adding ? kAuditAdd : kAuditChange, auditScreen_, baseTable_, keyOf(stored), lastChanges_});
        if (own) own->commit();
    }
    // The stored row is replaced only after the write (and audit) succeeded.
    rows_[pos_] = Row(stored);
    edit_ = Edit::None;
    buffer_.clear();
    changed_.clear();
}

void Recordset::AppendRows(const QVector<QVector<QVariant>>& rows)
{
    requireOpen();
    if (baseTable_.isEmpty()) throw DbError("当前记录集不支持更新。");
    // Programming errors, not the user's: the rows would land without their record.
    if (audited_ || !db_->inWriteTransaction()) throw DbError("AppendRows 需要在写事务中使用，并由调用者记录操作日志。");
    if (edit_ != Edit::None) CancelUpdate();
    lastRowChanges_.clear();
    const int n = int(names_.size());
    // Both engines take thousands of bound values in one statement; larger batches go in parts.
    const int perStatement = std::max(1, 8000 / std::max(1, n));
    const QString marks = "(" + QStringList(n, "?").join(", ") + ")";
    for (int from = 0; from < rows.size(); from += perStatement) {
        const int count = std::min(perStatement, int(rows.size()) - from);
        QVariantList binds;
        QStringList tuples;
        for (int r = from; r < from + count; ++r) {
            // Earlier chunks are already sent by then; the enclosing write transaction, which the
            // line above requires, is what keeps them.
            if (rows[r].size() != n) throw DbError(QString("第 %1 行的字段数与记录集不符。").arg(r + 1));
            for (const QVariant& v : rows[r]) binds << v;
            tuples << marks;
        }
        const int stored = db_->ExeSql("insert into " + baseTable_ + " (" + names_.join(", ") + ") values " +
                                           tuples.join(", "),
                                       binds);
        if (stored != count) throw DbError(kChangedMeanwhile);
    }
    // Rows enter memory only after every chunk has been stored; lastRowChanges_ gets one entry per
    // row for the caller's audit.
    for (const QVector<QVariant>& row : rows) {
        lastRowChanges_ << describeChanges(QVector<QVariant>(n), row);
        rows_.push_back(Row(row));
    }
    pos_ = int(rows_.size()) - 1;
}

void Recordset::Delete()
{
    requireCurrent();
    if (baseTable_.isEmpty()) throw DbError("当前记录集不支持更新。");
    if (edit_ != Edit::None) CancelUpdate();
    std::optional<Transaction> own;
    if (audited_ && !db_->inWriteTransaction()) own.emplace(*db_);
    QVariantList binds;
    const QString where = whereOriginal(rows_[pos_], binds);
    // Fewer than one deleted row means the row was changed or deleted by someone else.
    if (db_->ExeSql("delete from " + db_->dialect().storageTable(baseTable_) + " where " + where, binds) < 1) throw DbError(kChangedMeanwhile);
    const QVector<QVariant> before = rows_[pos_].toVector();
    lastChanges_ = describeChanges(before, QVector<QVariant>(names_.size()));
    if (audited_) {
        writeAudit(*db_, {kAuditDelete, auditScreen_, baseTable_, keyOf(before), lastChanges_});
        if (own) own->commit();
    }
    rows_.removeAt(pos_);
    // The following row becomes current (end of records after the last one).
}

QStringList Recordset::describeChanges(const QVector<QVariant>& before, const QVector<QVariant>& after) const
{
    QStringList lines;
    for (int i = 0; i < names_.size(); ++i) {
        const QVariant& was = before.value(i);
        const QVariant& now = after.value(i);
        // An invalid and a null value both count as null.
        const bool wasNull = !was.isValid() || was.isNull();
        const bool nowNull = !now.isValid() || now.isNull();
        if (wasNull && nowNull) continue;
        const QString oldText = wasNull ? QString() : cellText(was, types_[i]);
        const QString newText = nowNull ? QString() : cellText(now, types_[i]);
        // Values are compared by their rendered text, in the column's type.
        if (wasNull == nowNull && oldText == newText) continue;
        // The schema's spelling: the server hands column names back in lower case.
        const ColumnDef* column = findColumn(names_[i]);
        const QString field = column ? column->name : names_[i];
        if (isPasswordColumn(baseTable_, field)) {
            // A password never goes into the trail, not even as a hash; a removed row's is not news.
            if (!nowNull) lines << field + ": " + kPasswordChanged;
            continue;
        }
        lines << auditChange(field, wasNull ? QVariant() : QVariant(oldText), nowNull ? QVariant() : QVariant(newText));
    }
    return lines;
}

QString Recordset::keyOf(const QVector<QVariant>& values) const
{
    // An empty text when the table's audit key column is not in the result or its value is null.
    const int at = fieldIndex(auditKeyColumn(baseTable_));
    if (at < 0) return QString();
    const QVariant& v = values.value(at);
    return !v.isValid() || v.isNull() ? QString() : cellText(v, types_[at]);
}

QString Recordset::auditKey() const
{
    requireCurrent();
    return keyOf(rows_[pos_].toVector());
}

void Recordset::Close()
{
    open_ = false;
    // Later calls through requireOpen throw.
    rows_.clear();
    edit_ = Edit::None;
}

}  // namespace qv
