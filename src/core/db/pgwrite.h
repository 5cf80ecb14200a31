#pragma once
// Data changes and transaction control on a server session in one round trip each. Qt's driver prepares,
// executes and deallocates every statement with values (three round trips), and a write transaction
// holds the one write lock of the database all that time: on launch day every workstation queues for it.
// Here a statement goes to libpq as the reads do (pgnative.h): one unnamed statement with its values,
// under the driver's connection, with the driver's failures, row counts and returned values.
#include <QString>
#include <QStringList>
#include <QVariant>

namespace qv {

class clsCurrentDb;

// The first row a statement returned (insert or update ... returning *), its values as the driver hands
// them over (the dialect then reads them by the column's type).
struct ReturnedRow {
    bool present = false;
    QStringList names;
    QVariantList values;
};

// Queries and data changes: the statements the session prepares (with bound values). Transaction
// control, settings and table definitions never hold user input and go to the engine as they are.
bool preparedKind(const QString& sql);

// Whether a statement may take the one-round-trip path: a single query or data change (the kinds the
// driver prepares, so the engine refuses two statements in one text either way), or transaction control.
bool pgWritable(const QString& sql);

// Runs the statement through libpq; the caller has checked pgWritable. false when the driver has to run
// it: not a server session, the native path switched off (setPgNativeReads), the connection busy with a
// result of the driver's, or a value this path does not send. Throws DbError as the driver's path
// would. bound: the values as the dialect binds them. affected and first may be null.
bool pgWrite(clsCurrentDb& db, const QString& sql, const QVariantList& bound, int* affected, ReturnedRow* first);

}  // namespace qv
