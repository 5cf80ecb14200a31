#pragma once
// What differs between the engines. Code above core/db never branches on the engine.
#include <QDate>
#include <QString>
#include <QVariant>
#include <memory>
#include "model/schema.h"

namespace qv {

class Dialect {
public:
    virtual ~Dialect() = default;
    virtual QString engineName() const = 0;          // "SQLite", "PostgreSQL"
    virtual QString qtDriver() const = 0;            // "QSQLITE", "QPSQL"
    virtual QString beginWrite() const = 0;          // starts a write transaction that takes its lock at once
    virtual QString rowIdentity() const = 0;         // a hidden per-row identity usable in WHERE
    virtual QString appendOrder() const = 0;         // ORDER BY expression giving a keyless table's append order
    virtual QString notDistinct(const QString& column) const = 0;  // "<column> <op> ?" null-safe equality
    virtual QString quoteIdentifier(const QString& name) const;    // "name" with inner quotes doubled
    virtual QString dateLiteral(const QDate& date) const = 0;
    virtual QString typeName(ValueType type) const = 0;
    virtual QString likeAnyRun() const { return "%"; }
    virtual QString likeOneChar() const { return "_"; }
    // LIKE that ignores letter case, as users searching a list expect.
    virtual QString likeIgnoringCase() const { return "LIKE"; }
    virtual QStringList createTableStatements(const TableDef& table) const;
    // A value as the engine should receive it as a bound parameter.
    virtual QVariant bindValue(const QVariant& value) const;
    // A value read from the engine, in the program's form for the column's type
    // (dates as QDate, single/double as double, currency as double, integers as qlonglong).
    virtual QVariant readValue(const QVariant& raw, ValueType type) const;
    // Turns an engine's error text into the description shown to the user.
    virtual QString describeError(const QString& engineText) const { return engineText; }
};

std::unique_ptr<Dialect> makeSqliteDialect();
std::unique_ptr<Dialect> makePostgresDialect();

}  // namespace qv
