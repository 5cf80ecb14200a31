#pragma once
// What differs between the engines. Code above core/db never branches on the engine.
#include <QDate>
#include <QString>
#include <QVariant>
#include <memory>
#include "core/db/dberror.h"
#include "model/schema.h"

namespace qv {

class Dialect {
public:
    virtual ~Dialect() = default;
    virtual QString engineName() const = 0;          // "SQLite", "PostgreSQL"
    virtual QString qtDriver() const = 0;            // "QSQLITE", "QPSQL"
    virtual QString beginWrite() const = 0;          // starts a write transaction that takes its lock at once
    virtual QString rowIdentity() const = 0;         // a hidden per-row identity usable in WHERE
    // ORDER BY expression giving a keyless table's append order; empty when the engine's relation
    // for such a table lists its rows in append order by itself.
    virtual QString appendOrder() const = 0;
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
    // (dates as QDate, single/double as double, currency as Currency, integers as qlonglong).
    virtual QVariant readValue(const QVariant& raw, ValueType type) const;
    // A condition that holds when the stored date or number can be read as one: a typed column always
    // can (a null cannot); a column of an engine that stores any text in it needs a test.
    virtual QString readableDate(const QString& column) const { return column + " IS NOT NULL"; }
    virtual QString readableNumber(const QString& column) const { return column + " IS NOT NULL"; }
    // How other connections learn of a change: a statement with two "?" (channel, payload) that the
    // engine delivers to the channel's listeners at commit, or else a query whose single value moves
    // whenever another connection commits (polled).
    virtual QString notifyStatement() const { return {}; }
    virtual QString changeCounterQuery() const { return {}; }
    // The failure for an engine error, decided from its code: SQLite's extended result code (as a
    // number) or the server's SQLSTATE. connectionBad: the driver found the connection unusable.
    virtual DbError fault(const QString& code, const QString& engineText, bool connectionBad) const = 0;

    // Whether exact numeric columns must be read as their decimal text (the driver would otherwise
    // hand them over as doubles, losing digits of large amounts).
    virtual bool numericAsText() const { return false; }

    // Statements run once on every new connection.
    virtual QStringList sessionSetup() const { return {}; }
    // Run right after beginWrite() (empty when beginWrite() itself takes the lock): write transactions
    // run one at a time, so a check and the write it guards never interleave with another workstation's.
    virtual QString writeLock() const { return {}; }
    // Where updates and deletes of rows read from `table` go (the relation that carries the row identity).
    virtual QString storageTable(const QString& table) const { return table; }
    // A computed field's value as read from the engine; engineType is the driver's type id.
    virtual QVariant readComputed(const QVariant& raw, int engineType) const
    {
        Q_UNUSED(engineType);
        return raw;
    }
    // One "?" for a table name; returns one row whose first field is non-zero when the table exists.
    virtual QString tableExistsQuery() const = 0;
    // After rows were copied with their auto-numbers: let the next new row continue after the highest.
    virtual QStringList afterExplicitAutoNumbers(const TableDef& table) const
    {
        Q_UNUSED(table);
        return {};
    }
};

// Significant digits the file engine keeps of an amount that is not whole.
constexpr int kSqliteAmountDigits = 15;
// The refusal of an amount the engine cannot keep exactly.
QString amountTooPreciseMessage(Currency amount);

// The start of the description of a key that another row already holds (on every engine).
extern const QString kKeyClash;

std::unique_ptr<Dialect> makeSqliteDialect();
std::unique_ptr<Dialect> makePostgresDialect();

}  // namespace qv
