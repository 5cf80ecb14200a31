#include "core/db/dialect.h"
#include "core/db/engineerror.h"
#include <QDateTime>

namespace qv {

const QString kKeyClash = "编号重复：该编号已被使用（可能刚被其他工作站占用），本次没有保存。";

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
    case ValueType::Single:
    case ValueType::Double:
    case ValueType::Currency: {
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
    QString describeError(const QString& engineText) const override
    {
        if (engineText.contains("file is not a database", Qt::CaseInsensitive))
            return "所选文件不是本程序的数据库（SQLite 数据库文件），可能是旧的 Access 文件或其他文件：" + engineText;
        if (engineText.contains("database is locked", Qt::CaseInsensitive))
            return "数据库文件正被其他程序独占使用，暂时无法访问：" + engineText;
        if (engineText.contains("UNIQUE constraint failed", Qt::CaseInsensitive))
            return kKeyClash + engineText;
        return engineText;
    }
    DbError fault(const QString& code, const QString& engineText, bool) const override
    {
        return sqliteFault(code.toInt(), engineText);
    }
};

}  // namespace

std::unique_ptr<Dialect> makeSqliteDialect() { return std::make_unique<SqliteDialect>(); }

}  // namespace qv
