#pragma once
// A client-side cursor: the whole result is read at once, then the query is closed.
// Changes go to the one base table of the result and carry the row's original values,
// so a row changed or removed meanwhile by another workstation is never overwritten.
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>
#include <memory>
#include <optional>
#include "core/db/row.h"
#include "model/values.h"

namespace qv {

class clsCurrentDb;
class Dialect;
struct ReturnedRow;

// The SQL of a whole-table listing with its key order made explicit; any other SQL unchanged.
QString withKeyOrder(const QString& sql, const Dialect& dialect);

class Recordset {
public:
    Recordset(clsCurrentDb* db, const QString& sql, const QVariantList& params);
    Recordset(const Recordset&) = delete;
    Recordset& operator=(const Recordset&) = delete;

    int RecordCount() const { return int(rows_.size()); }
    // (EOF is a C macro, hence the spelling.)
    bool Bof() const { return pos_ < 0 || rows_.isEmpty(); }
    bool Eof() const { return pos_ >= rows_.size() || rows_.isEmpty(); }
    void MoveFirst();
    void MoveNext();
    void MovePrevious();
    void MoveLast();
    int AbsolutePosition() const { return pos_; }     // 0-based row index of the current row
    void setAbsolutePosition(int row);

    int fieldCount() const { return int(names_.size()); }
    QString fieldName(int i) const { return names_.value(i); }
    const QStringList& fieldNames() const { return names_; }
    int fieldIndex(const QString& name) const;          // case-insensitive, -1 when absent
    int fieldFor(const QString& name) const;            // the same, but throws DbError when absent
    ValueType fieldType(int i) const { return types_.value(i, ValueType::Text); }
    // Values in program form: dates as QDate, numbers as double or qlonglong, null as invalid QVariant.
    QVariant value(int i) const;
    QVariant value(const QString& name) const;
    bool isNull(int i) const { const QVariant v = field(i); return !v.isValid() || v.isNull(); }
    // The default text form of a field (empty for null), as grids show it.
    QString text(int i) const;
    QString text(const QString& name) const;

    // Editing: AddNew starts a new row at the end; setValue on the current row starts an edit;
    // Update saves it. Both throw DbError with a description the user can act on.
    void AddNew();
    void setValue(int i, const QVariant& v);
    void setValue(const QString& name, const QVariant& v);
    void Update();
    void CancelUpdate();
    void Delete();                                       // deletes the current row in the database at once
    // Appends whole rows (a value per field, in field order; an invalid QVariant stores null) with one
    // statement, where AddNew and Update would take one each: on a server every statement is a round
    // trip, and a contract's plan rows are written while every other workstation waits for the lock.
    // Needs an open write Transaction and setAudited(false): the caller records the rows with its
    // own work; lastRowChanges() gives each row's lines.
    void AppendRows(const QVector<QVector<QVariant>>& rows);
    const QVector<QStringList>& lastRowChanges() const { return lastRowChanges_; }
    void Close();

    // The audit trail: every Update and Delete records who changed which row of which table, in the
    // same transaction as the change (a save outside a Transaction gets one of its own). The screen
    // named here goes into each record.
    void setAuditScreen(const QString& screen) { auditScreen_ = screen; }
    // Off: the caller records the change itself in its transaction, as one entry for work that
    // writes several rows (a contract with its plan); lastChanges() gives it each write's lines.
    void setAudited(bool on) { audited_ = on; }
    // "字段: 旧值 -> 新值" lines of the last Update or Delete (a password only as changed).
    const QStringList& lastChanges() const { return lastChanges_; }
    // The key of the current row as the trail names it.
    QString auditKey() const;
    bool isOpen() const { return open_; }

    // The table changes are written to (empty when the result is not updatable).
    const QString& baseTable() const { return baseTable_; }

    // Raw access for fast grid fills.
    const Row& row(int r) const { return rows_[r]; }
    const QVector<Row>& rows() const { return rows_; }

    // ---- Find, sort, filter, clone and bookmarks (recordset_ops.cpp) ----
    // All of them work on the rows already read; nothing here goes back to the engine, so no
    // value given to them ever becomes SQL text.
    enum SearchDirection { adSearchForward = 1, adSearchBackward = -1 };
    enum class Compare { Equal, NotEqual, Less, LessEqual, Greater, GreaterEqual, Contains, NotContains };
    // One condition on one field. Values compare by the field's type (numbers as numbers, dates as
    // dates, texts ignoring case); Contains is a literal substring of the field's text form.
    // A null field matches no condition, as in SQL.
    struct Criterion {
        QString field;
        Compare op = Compare::Equal;
        QVariant value;
    };
    struct SortKey {
        QString field;
        bool descending = false;
    };
    using Bookmark = qint64;

    // Searches from skipRecords rows away from the current row (or from start) in the given direction.
    // Found: that row becomes current and the result is true. Not found: EOF (forward) or BOF
    // (backward) and false. Throws DbError without a current row and start, or for an unknown field.
    bool Find(const Criterion& c, int skipRecords = 0, SearchDirection direction = adSearchForward,
              std::optional<Bookmark> start = std::nullopt);
    bool matches(int row, const Criterion& c) const;

    // Orders the rows (stable, nulls first when ascending) and moves to the first one.
    // An empty list gives back the order in which the rows were read (new rows last).
    void setSort(const QList<SortKey>& keys);
    const QList<SortKey>& sort() const { return sort_; }

    // Shows only the rows matching every criterion (RecordCount counts them) and moves to the first.
    // Rows changed, added or deleted meanwhile keep those changes when the filter is cleared.
    void setFilter(const QList<Criterion>& criteria);
    void clearFilter();
    bool isFiltered() const { return !filter_.isEmpty(); }

    // A second, independent cursor over the same rows as they stand now (all rows, no filter, same
    // sort order), positioned on its first row; bookmarks of either work in both.
    std::unique_ptr<Recordset> Clone() const;

    // The current row's bookmark; it stays valid through sorting, filtering and edits of other rows.
    Bookmark bookmark() const;
    // Throws DbError when the row was deleted or is hidden by the filter.
    void moveToBookmark(Bookmark b);
    bool hasBookmark(Bookmark b) const { return rowOfBookmark(b) >= 0; }
    int rowOfBookmark(Bookmark b) const;     // -1 when absent

private:
    QVariant field(int i) const;
    void requireCurrent() const;
    void requireOpen() const;
    QString whereOriginal(const Row& original, QVariantList& binds) const;
    void storeReturned(const ReturnedRow& returned, QVector<QVariant>& target);
    QStringList describeChanges(const QVector<QVariant>& before, const QVector<QVariant>& after) const;
    QString keyOf(const QVector<QVariant>& values) const;
    QString auditScreen_;
    bool audited_ = true;
    QStringList lastChanges_;
    QVector<QStringList> lastRowChanges_;

    clsCurrentDb* db_;
    QStringList names_;
    QVector<ValueType> types_;
    QVector<Row> rows_;
    int pos_ = -1;
    bool open_ = true;
    QString baseTable_;
    enum class Edit { None, Add, Change } edit_ = Edit::None;
    QVector<QVariant> buffer_;
    QVector<bool> changed_;

    // ---- Row identities, sort and filter state (recordset_ops.cpp) ----
    struct CloneTag {};
    Recordset(const Recordset& source, CloneTag);
    // Brings ids_ in step with rows_ after the editing members above changed rows_.
    void syncIds() const;
    void markSynced() const;
    void requireNoEdit() const;
    void sortRows(QVector<Row>& rows, QVector<Bookmark>& ids) const;
    void mergedRows(QVector<Row>& rows, QVector<Bookmark>& ids) const;  // filter undone
    void restoreUnfiltered();
    mutable QVector<Bookmark> ids_;                  // one per row of rows_
    mutable QVector<Row> synced_;      // rows_ as of the last sync (shared, not copied)
    QList<SortKey> sort_;
    QList<Criterion> filter_;
    QVector<Row> unfiltered_;          // every row while a filter is in force
    QVector<Bookmark> unfilteredIds_;
    QVector<Bookmark> filteredIds_;                  // the rows the filter let through
};

using RecordsetPtr = std::unique_ptr<Recordset>;

}  // namespace qv
