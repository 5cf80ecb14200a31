#pragma once
// A client-side cursor: the whole result is read at once, then the query is closed.
// Changes go to the one base table of the result and carry the row's original values,
// so a row changed or removed meanwhile by another workstation is never overwritten.
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>
#include <memory>
#include "model/values.h"

class QSqlQuery;

namespace qv {

class clsCurrentDb;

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
    ValueType fieldType(int i) const { return types_.value(i, ValueType::Text); }
    // Values in program form: dates as QDate, numbers as double or qlonglong, null as invalid QVariant.
    QVariant value(int i) const;
    QVariant value(const QString& name) const;
    bool isNull(int i) const { return !value(i).isValid() || value(i).isNull(); }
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
    void Close();
    bool isOpen() const { return open_; }

    // The table changes are written to (empty when the result is not updatable).
    const QString& baseTable() const { return baseTable_; }

    // Raw access for fast grid fills.
    const QVector<QVariant>& row(int r) const { return rows_[r]; }

private:
    void requireCurrent() const;
    void requireOpen() const;
    QString whereOriginal(const QVector<QVariant>& original, QVariantList& binds) const;
    void storeReturned(QSqlQuery& q, QVector<QVariant>& target);

    clsCurrentDb* db_;
    QStringList names_;
    QVector<ValueType> types_;
    QVector<QVector<QVariant>> rows_;
    int pos_ = -1;
    bool open_ = true;
    QString baseTable_;
    enum class Edit { None, Add, Change } edit_ = Edit::None;
    QVector<QVariant> buffer_;
    QVector<bool> changed_;
};

using RecordsetPtr = std::unique_ptr<Recordset>;

}  // namespace qv
