#include "core/db/dialect.h"
#include "core/db/dberror.h"
#include "core/db/engineerror.h"
#include <QDateTime>

namespace qv {

const QString kKeyClash = "编号重复：该编号已被使用（可能刚被其他工作站占用），本次没有保存。";

QString amountTooPreciseMessage(Currency amount)
{
    return QString("金额 %1 有 %2 位有效数字，超出本数据库（SQLite）能准确保存的 %3 位，本次没有保存。"
                   "请减少小数位数或金额位数后再保存（使用 PostgreSQL 数据库服务器可保存完整的金额）。")
        .arg(amount.toString())
        .arg(significantDigits(amount))
        .arg(kSqliteAmountDigits);
}

QString Dialect::quoteIdentifier(const QString& name) const
{
    QString n = name;
    n.replace('"', "\"\"");
    return '"' + n + '"';
}

QStringList Dialect::createTableStatements(const TableDef& table) const
{
    QStringList cols;
    for (const auto& c : table.columns) {
        QString def = c.name + " " + typeName(c.type);
        if (c.name == table.key && c.type != ValueType::AutoNumber) def += " PRIMARY KEY";
        else if (!c.nullable && c.type != ValueType::AutoNumber) def += " NOT NULL";
        cols << def;
    }
    return {"CREATE TABLE " + table.name + " (" + cols.join(", ") + ")"};
}

QVariant Dialect::bindValue(const QVariant& value) const
{
    if (value.typeId() == QMetaType::QDate) return value.toDate().toString(Qt::ISODate);
    if (value.typeId() == QMetaType::QDateTime) return value.toDateTime().date().toString(Qt::ISODate);
    if (value.typeId() == QMetaType::Float) return double(value.toFloat());
    // An exact decimal text: the server's numeric type takes every amount as it is.
    if (value.metaType() == QMetaType::fromType<Currency>()) return value.value<Currency>().toString();
    return value;
}

QVariant Dialect::readValue(const QVariant& raw, ValueType type) const
{
    if (raw.isNull()) return QVariant();
    switch (type) {
    case ValueType::Date: {
        if (raw.typeId() == QMetaType::QDate) return raw;
        if (raw.typeId() == QMetaType::QDateTime) return raw.toDateTime().date();
        QString s = raw.toString();
        QDate d = QDate::fromString(s.left(10), Qt::ISODate);
        return d.isValid() ? QVariant(d) : raw;
    }
    case ValueType::Currency: {
        const auto c = currencyOf(raw);
        return c ? QVariant::fromValue(*c) : raw;
    }
    case ValueType::Single:
    case ValueType::Double: {
        bool ok = false;
        double v = raw.toDouble(&ok);
        return ok ? QVariant(v) : raw;
    }
    case ValueType::Integer:
    case ValueType::Short:
    case ValueType::AutoNumber: {
        bool ok = false;
        qlonglong v = raw.toLongLong(&ok);
        return ok ? QVariant(v) : raw;
    }
    case ValueType::Text:
        return raw.typeId() == QMetaType::QString ? raw : QVariant(raw.toString());
    }
    return raw;
}

namespace {

class SqliteDialect : public Dialect {
public:
    QString engineName() const override { return "SQLite"; }
    QString qtDriver() const override { return "QSQLITE"; }
    QString beginWrite() const override { return "BEGIN IMMEDIATE"; }
    QString rowIdentity() const override { return "rowid"; }
    QString appendOrder() const override { return "rowid"; }
    // A page cache of up to 64 MB (the default is 2 MB): the grids of a large office read whole tables
    // in key order, which visits the table's pages many times over. The engine keeps the cache while
    // no other workstation writes to the file.
    QStringList sessionSetup() const override { return {"PRAGMA cache_size = -65536"}; }
    QString notDistinct(const QString& column) const override { return column + " IS ?"; }
    QString dateLiteral(const QDate& date) const override { return "'" + date.toString(Qt::ISODate) + "'"; }
    // Older files may hold any text in a date or amount column. A date reads as one when its first ten
    // characters are a real calendar day in ISO form (the program's reading), an amount when the column's
    // numeric affinity turned it into a number.
    QString readableDate(const QString& column) const override
    {
        // date() alone lets 30 February through; a modifier makes it normalise, so such a day differs.
        return "(typeof(" + column + ") = 'text' and date(substr(" + column + ", 1, 10), '+0 days') = substr(" +
               column + ", 1, 10))";
    }
    QString changeCounterQuery() const override { return "PRAGMA data_version"; }
    QString readableNumber(const QString& column) const override
    {
        return "typeof(" + column + ") in ('integer', 'real')";
    }
    QString tableExistsQuery() const override
    {
        return "select count(*) from sqlite_master where type in ('table', 'view') and name = ? collate nocase";
    }
    QString typeName(ValueType type) const override
    {
        switch (type) {
        case ValueType::Text: return "TEXT";
        case ValueType::Single:
        case ValueType::Double: return "REAL";
        case ValueType::Currency: return "NUMERIC";
        case ValueType::Date: return "DATE";
        case ValueType::Integer:
        case ValueType::Short: return "INTEGER";
        case ValueType::AutoNumber: return "INTEGER PRIMARY KEY AUTOINCREMENT";
        }
        return "TEXT";
    }
    // A numeric column keeps a whole amount as a 64-bit integer, exactly, and any other as a binary
    // double: 15 significant digits come back as they were stored, more do not. Such an amount is
    // refused rather than rounded in silence.
    QVariant bindValue(const QVariant& value) const override
    {
        if (value.metaType() != QMetaType::fromType<Currency>()) return Dialect::bindValue(value);
        const Currency c = value.value<Currency>();
        if (c.units % 10000 == 0) return qlonglong(c.units / 10000);
        if (significantDigits(c) > kSqliteAmountDigits) throw DbError(amountTooPreciseMessage(c));
        return c.toString().toDouble();
    }
    DbError fault(const QString& code, const QString& engineText, bool) const override
    {
        return sqliteFault(code.toInt(), engineText);
    }
};

}  // namespace

std::unique_ptr<Dialect> makeSqliteDialect() { return std::make_unique<SqliteDialect>(); }

}  // namespace qv
