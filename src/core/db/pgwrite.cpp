#include "core/db/pgwrite.h"
#include "core/db/currentdb.h"
#include "core/db/pgnative.h"
#include <QRegularExpression>
#include <libpq-fe.h>
#include <memory>

namespace qv {

bool preparedKind(const QString& sql)
{
    static const QRegularExpression prepared(R"(^\s*\(?\s*(select|insert|update|delete|with|values)\b)",
                                             QRegularExpression::CaseInsensitiveOption);
    return prepared.match(sql).hasMatch();
}

bool pgWritable(const QString& sql)
{
    // The driver sends these as they are, where the engine would also take several statements in one
    // text; they never hold a ";" in this program, and with one they stay with the driver.
    static const QRegularExpression control(R"(^\s*(begin|commit|rollback|end|start\s+transaction)\b[^;]*$)",
                                            QRegularExpression::CaseInsensitiveOption);
    return preparedKind(sql) || control.match(sql).hasMatch();
}

bool pgWrite(clsCurrentDb& db, const QString& sql, const QVariantList& bound, int* affected, ReturnedRow* first)
{
    PGconn* conn = pgNativeConnection(db);
    if (!conn) return false;
    bool sent = false;
    const std::unique_ptr<PGresult, decltype(&PQclear)> r(pgExecute(db, conn, sql, bound, sent), &PQclear);
    if (!sent) return false;
    // The driver's count: PQcmdTuples of the statement's own result.
    if (affected) *affected = QByteArray(PQcmdTuples(r.get())).toInt();
    if (first) {
        *first = ReturnedRow();
        if (PQntuples(r.get()) > 0) {
            first->present = true;
            const int n = PQnfields(r.get());
            for (int i = 0; i < n; ++i) {
                first->names << QString::fromUtf8(PQfname(r.get(), i));
                first->values << (PQgetisnull(r.get(), 0, i)
                                      ? QVariant()
                                      : pgDriverValue(PQftype(r.get(), i), PQgetvalue(r.get(), 0, i),
                                                      PQgetlength(r.get(), 0, i)));
            }
        }
    }
    return true;
}

}  // namespace qv
