#include "core/db/pgnative.h"
#include "core/db/currentdb.h"
#include "core/db/dberror.h"
#include "model/schema.h"
#include <QDateTime>
#include <QLocale>
#include <QRegularExpression>
#include <QSqlDriver>
#include <QSqlError>
#include <atomic>
#include <algorithm>
#include <cctype>
#include <charconv>
#include <libpq-fe.h>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

namespace qv {

namespace {

// The engine's type oids (pg_type) of the values read here.
constexpr Oid kBool = 16, kBytea = 17, kInt8 = 20, kInt2 = 21, kInt4 = 23, kOid = 26, kFloat4 = 700,
              kFloat8 = 701, kDate = 1082, kTime = 1083, kTimestamp = 1114, kTimestampTz = 1184, kNumeric = 1700;

std::atomic<bool> nativeReads{true};
// Rows per FETCH of a listing read through a cursor.
std::atomic<int> chunkRows{4096};
// Tables the engine estimates at least this large make a query on them a listing read through a cursor.
std::atomic<double> cursorTableRows{10000};
std::mutex observerLock;
std::function<void(const QString&, const QVariantList&)> observer;

PGconn* connectionOf(clsCurrentDb& db)
{
    if (!nativeReads) return nullptr;
    QSqlDatabase& c = db.connection();
    if (!c.isValid() || !c.driver()) return nullptr;
    const QVariant h = c.driver()->handle();
    if (!h.isValid() || (qstrcmp(h.typeName(), "PGconn*") != 0 && qstrcmp(h.typeName(), "pg_conn*") != 0))
        return nullptr;
    PGconn* conn = *static_cast<PGconn* const*>(h.data());
    // A result of the driver's still being fetched: libpq would drop it to run this one.
    if (!conn || PQtransactionStatus(conn) == PQTRANS_ACTIVE || PQisBusy(conn)) return nullptr;
    return conn;
}

struct Result {
    PGresult* r = nullptr;
    ~Result() { PQclear(r); }
};

// The parameters as the server's text forms; false for a value this path does not send (the generic
// path then runs the statement).
bool paramTexts(const QVariantList& params, std::vector<QByteArray>& texts, std::vector<const char*>& values)
{
    texts.resize(size_t(params.size()));
    values.resize(size_t(params.size()));
    for (int i = 0; i < params.size(); ++i) {
        const QVariant& v = params[i];
        QByteArray& t = texts[size_t(i)];
        if (!v.isValid() || v.isNull()) {
            values[size_t(i)] = nullptr;
            continue;
        }
        switch (v.typeId()) {
        case QMetaType::Bool: t = v.toBool() ? "true" : "false"; break;
        case QMetaType::Int: case QMetaType::LongLong: case QMetaType::Short: case QMetaType::UShort:
        case QMetaType::UInt: case QMetaType::Long:
            t = QByteArray::number(v.toLongLong());
            break;
        case QMetaType::ULongLong: case QMetaType::ULong: t = QByteArray::number(v.toULongLong()); break;
        case QMetaType::Double: t = QByteArray::number(v.toDouble(), 'g', QLocale::FloatingPointShortest); break;
        case QMetaType::QString: t = v.toString().toUtf8(); break;
        default: return false;
        }
        values[size_t(i)] = t.constData();
    }
    return true;
}

// A failed statement's text and code as the driver reports them, taken when the failing result comes
// (a pipeline's later results would replace the connection's message).
struct StatementFailure {
    QString message, code;
    DbError error(clsCurrentDb& db) const
    {
        return db.failure(QSqlError("QPSQL: Unable to create query", message, QSqlError::StatementError, code));
    }
};

StatementFailure failureOf(PGconn* conn, const PGresult* r)
{
    StatementFailure f;
    f.code = r ? QString::fromLatin1(PQresultErrorField(r, PG_DIAG_SQLSTATE)) : QString();
    const char* text = r ? PQresultErrorMessage(r) : "";
    f.message = QString::fromUtf8(text && *text ? text : PQerrorMessage(conn));
    // A value that did not fit its parameter is quoted back as the context of the unnamed statement's
    // parameter: the driver's prepared statement reports the same failure without it.
    static const QRegularExpression parameterContext(R"(CONTEXT:  unnamed portal parameter \$\d+[^\n]*\n?)");
    f.message.remove(parameterContext);
    if (r) f.message += QString("(%1)").arg(f.code);
    return f;
}

// A notice another workstation sent may have arrived with the result: libpq keeps it, and the driver
// hands it on when asked to look (as it does after each statement of its own).
void lookForNotifications(clsCurrentDb& db)
{
    QSqlDriver* driver = db.connection().driver();
    if (!driver->subscribedToNotifications().isEmpty())
        QMetaObject::invokeMethod(driver, "_q_handleNotification", Qt::QueuedConnection);
}

PGresult* execute(clsCurrentDb& db, PGconn* conn, const QString& sql, const QVariantList& params, bool& sent)
{
    std::vector<QByteArray> texts;
    std::vector<const char*> values;
    sent = false;
    if (!paramTexts(params, texts, values)) return nullptr;
    sent = true;
    notifyServerStatement(sql, params);
    const QByteArray text = pgNumberedPlaceholders(sql);
    // An unnamed statement with its values: parse, bind, execute in one round trip.
    PGresult* r = PQexecParams(conn, text.constData(), int(values.size()), nullptr, values.data(), nullptr, nullptr, 0);
    lookForNotifications(db);
    const ExecStatusType status = r ? PQresultStatus(r) : PGRES_FATAL_ERROR;
    if (status == PGRES_TUPLES_OK || status == PGRES_COMMAND_OK) return r;
    const StatementFailure f = failureOf(conn, r);
    PQclear(r);
    throw f.error(db);
}

// A value as the driver hands it over (its numeric policy keeping exact numerics as text).
QVariant driverValue(Oid type, const char* v, int len)
{
    switch (type) {
    case kBool: return QVariant(v[0] == 't');
    case kInt2: case kInt4: return QVariant(QByteArray::fromRawData(v, len).toInt());
    case kInt8: return QVariant(QByteArray::fromRawData(v, len).toLongLong());
    case kOid: return QVariant(QByteArray::fromRawData(v, len).toUInt());
    case kFloat4: case kFloat8: {
        double d = 0;
        const auto [end, ec] = std::from_chars(v, v + len, d);
        if (ec == std::errc() && end == v + len) return QVariant(d);
        return QVariant(QString::fromUtf8(v, len).toDouble());
    }
    case kNumeric: return QVariant(QString::fromLatin1(v, len));
    case kDate: return QVariant(QDate::fromString(QString::fromLatin1(v, len), Qt::ISODate));
    case kTime: return QVariant(QTime::fromString(QString::fromLatin1(v, len), Qt::ISODate));
    case kTimestamp: case kTimestampTz:
        return QVariant(QDateTime::fromString(QString::fromLatin1(v, len), Qt::ISODate));
    case kBytea: {
        size_t n = 0;
        unsigned char* b = PQunescapeBytea(reinterpret_cast<const unsigned char*>(v), &n);
        const QByteArray out(reinterpret_cast<const char*>(b), qsizetype(n));
        PQfreemem(b);
        return QVariant(out);
    }
    default: return QVariant(QString::fromUtf8(v, len));
    }
}

// Types whose text from the server is the text the driver's value gives: kept as it came.
bool plainText(Oid type)
{
    switch (type) {
    case kBool: case kBytea: case kFloat4: case kFloat8: case kTime: case kTimestamp: case kTimestampTz: return false;
    default: return true;
    }
}

// "yyyy-MM-dd": the session's date style is ISO.
bool isoDate(const char* s, int n, QDate& out)
{
    if (n != 10 || s[4] != '-' || s[7] != '-') return false;
    int f[3] = {0, 0, 0};
    const int starts[3] = {0, 5, 8}, lens[3] = {4, 2, 2};
    for (int k = 0; k < 3; ++k)
        for (int i = starts[k]; i < starts[k] + lens[k]; ++i) {
            if (s[i] < '0' || s[i] > '9') return false;
            f[k] = f[k] * 10 + (s[i] - '0');
        }
    out = QDate(f[0], f[1], f[2]);
    return out.isValid();
}

// The server's numeric text ("-123.4500"): at most four decimals and no exponent, else nullopt (the
// general reading then decides).
bool plainAmount(const char* s, int n, Currency& out)
{
    int i = 0;
    const bool negative = n > 0 && s[0] == '-';
    if (negative) ++i;
    if (i >= n) return false;
    qint64 units = 0;
    int digits = 0, decimals = -1;
    for (; i < n; ++i) {
        const char c = s[i];
        if (c == '.') {
            if (decimals >= 0) return false;
            decimals = 0;
            continue;
        }
        if (c < '0' || c > '9') return false;
        if (decimals >= 0 && ++decimals > 4) return false;
        if (__builtin_mul_overflow(units, qint64(10), &units) || __builtin_add_overflow(units, qint64(c - '0'), &units))
            return false;
        ++digits;
    }
    if (!digits) return false;
    for (int k = decimals < 0 ? 0 : decimals; k < 4; ++k)
        if (__builtin_mul_overflow(units, qint64(10), &units)) return false;
    out = Currency::fromUnits(negative ? -units : units);
    return true;
}

template <typename T>
bool wholeNumber(const char* s, int n, T& out)
{
    const auto [end, ec] = std::from_chars(s, s + n, out);
    return ec == std::errc() && end == s + n;
}

// Makes the compact rows of a result; a result read in chunks (one PGresult each) is handed over chunk
// by chunk, and its rows share the builder's blocks as one result's do.
class RowReader {
public:
    RowReader(const Dialect& dialect, ResultTable& out) : dialect_(dialect), out_(out) {}
    void read(PGresult* r);

private:
    void start(PGresult* r);
    const Dialect& dialect_;
    ResultTable& out_;
    std::unique_ptr<RowBuilder> builder_;
    std::vector<Oid> oids_;
    std::vector<const ColumnDef*> columns_;
};

void RowReader::start(PGresult* r)
{
    const int n = PQnfields(r);
    oids_.assign(size_t(n), 0);
    columns_.assign(size_t(n), nullptr);
    out_.names.clear();
    for (int i = 0; i < n; ++i) {
        out_.names << QString::fromUtf8(PQfname(r, i));
        oids_[size_t(i)] = PQftype(r, i);
        columns_[size_t(i)] = findColumn(out_.names.last());
    }
    builder_ = std::make_unique<RowBuilder>(n);
}

void RowReader::read(PGresult* r)
{
    if (!builder_) start(r);
    const int n = int(oids_.size()), rows = PQntuples(r);
    const std::vector<Oid>& oids = oids_;
    const std::vector<const ColumnDef*>& columns = columns_;
    const Dialect& dialect = dialect_;
    ResultTable& out = out_;
    RowBuilder& row = *builder_;
    // Chunks after the first grow the list by doubling, not by their own size each time.
    if (out.rows.capacity() < out.rows.size() + rows) out.rows.reserve(std::max(out.rows.size() + rows, 2 * out.rows.capacity()));
    for (int k = 0; k < rows; ++k) {
        for (int i = 0; i < n; ++i) {
            if (PQgetisnull(r, k, i)) continue;
            const char* v = PQgetvalue(r, k, i);
            const int len = PQgetlength(r, k, i);
            const Oid oid = oids[size_t(i)];
            const ColumnDef* c = columns[size_t(i)];
            // The common pairs of a column's type and the engine's type, read directly; each gives the
            // value the general reading below would give.
            if (c) {
                switch (c->type) {
                case ValueType::Text:
                    if (plainText(oid)) { row.setText(i, v, len); continue; }
                    break;
                case ValueType::Currency: {
                    Currency a;
                    if (oid == kNumeric && plainAmount(v, len, a)) { row.setCurrency(i, a); continue; }
                    break;
                }
                case ValueType::Date: {
                    QDate d;
                    if (oid == kDate && isoDate(v, len, d)) { row.setDate(i, d); continue; }
                    break;
                }
                case ValueType::Integer: case ValueType::Short: case ValueType::AutoNumber: {
                    qlonglong x = 0;
                    if ((oid == kInt4 || oid == kInt2 || oid == kInt8) && wholeNumber(v, len, x)) {
                        row.setInt(i, x);
                        continue;
                    }
                    break;
                }
                case ValueType::Double: {
                    double d = 0;
                    if (oid == kFloat8 && wholeNumber(v, len, d)) { row.setDouble(i, d); continue; }
                    break;
                }
                case ValueType::Single: {
                    double d = 0;
                    if ((oid == kFloat4 || oid == kFloat8) && wholeNumber(v, len, d)) {
                        row.setDouble(i, double(float(d)));
                        continue;
                    }
                    break;
                }
                }
                row.setValue(i, dialect.readValue(driverValue(oid, v, len), c->type));
                continue;
            }
            // Computed fields: counts, sums and texts directly, the rest as the driver gives them.
            if (oid == kInt8) {
                qlonglong x = 0;
                if (wholeNumber(v, len, x)) { row.setInt(i, x); continue; }
            } else if (oid == kNumeric || oid == kFloat8) {
                double d = 0;
                if (wholeNumber(v, len, d)) { row.setDouble(i, d); continue; }
            } else if (plainText(oid) && oid != kInt2 && oid != kInt4 && oid != kOid && oid != kDate) {
                row.setText(i, v, len);
                continue;
            }
            row.setValue(i, dialect.readComputed(driverValue(oid, v, len), int(oid)));
        }
        out.rows.push_back(row.take());
    }
}


// A query the cursor reads: it begins with select (possibly in parentheses) and does not group rows.
bool cursorQuery(const QByteArray& text)
{
    qsizetype i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t' || text[i] == '\n' || text[i] == '\r' || text[i] == '('))
        ++i;
    if (text.size() - i < 7 || qstrnicmp(text.constData() + i, "select", 6) != 0) return false;
    const char c = text[i + 6];
    if (std::isalnum(static_cast<unsigned char>(c)) || c == '_') return false;
    // A grouping query (the overdue list, statistics) costs the server's work, not the sending of many rows,
    // and the engine plans a cursor without parallel workers: it keeps the single statement.
    return !text.toLower().contains("group by");
}

// The engine's row estimates (pg_class.reltuples, kept by autovacuum's analyze) of the large tables of
// the session's schema, read once per connection and again after a few minutes. A cursor read costs
// a second wait for its end (closing the cursor or its transaction); a query naming none of these tables
// is expected short and keeps the single round trip of one unnamed statement.
struct TableEstimates {
    PGconn* conn = nullptr;
    qint64 readAt = 0;
    std::vector<QByteArray> large;
};
// One entry per connection (a process may hold more than one session); the oldest goes beyond a few.
std::mutex estimatesLock;
std::vector<TableEstimates> estimates;

bool namesLargeTable(PGconn* conn, const QByteArray& text)
{
    const double threshold = cursorTableRows;
    if (threshold <= 0) return true;
    std::lock_guard<std::mutex> l(estimatesLock);
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    auto e = std::find_if(estimates.begin(), estimates.end(), [&](const TableEstimates& x) { return x.conn == conn; });
    if (e == estimates.end() || now - e->readAt > 5 * 60 * 1000) {
        if (e != estimates.end()) estimates.erase(e);
        if (estimates.size() >= 8) estimates.erase(estimates.begin());
        TableEstimates fresh{conn, now, {}};
        const QByteArray limit = QByteArray::number(threshold, 'f', 0);
        const char* values[] = {limit.constData()};
        Result r{PQexecParams(conn,
                              "select c.relname from pg_class c join pg_namespace n on n.oid = c.relnamespace "
                              "where n.nspname = current_schema() and c.relkind in ('r', 'p', 'm') and c.reltuples >= $1",
                              1, nullptr, values, nullptr, nullptr, 0)};
        // Not kept when it failed (a failed transaction): asked again next time; this read is one statement.
        if (PQresultStatus(r.r) != PGRES_TUPLES_OK) return false;
        for (int k = 0; k < PQntuples(r.r); ++k) fresh.large.emplace_back(PQgetvalue(r.r, k, 0));
        estimates.push_back(std::move(fresh));
        e = estimates.end() - 1;
    }
    for (const QByteArray& table : e->large)
        if (text.contains(table)) return true;
    return false;
}

// Reads a query's rows through a cursor, a chunk per FETCH, in libpq's pipeline mode: the next FETCH is
// already with the server while the client makes the rows of the last one, so the server producing and
// sending rows and the client converting them overlap (the server is usually on the same machine's
// other core). One statement, one Sync: the only requests waited for are the first chunk and the end.
// Outside a transaction the cursor lives in one of its own (begin ... commit in the same pipeline);
// inside the caller's it is closed again. A failure anywhere is the statement's failure, and the
// session is left out of pipeline mode and out of any transaction of its own.
void readThroughCursor(clsCurrentDb& db, PGconn* conn, const QByteArray& text, const std::vector<const char*>& values,
                       const std::function<void(PGresult*)>& chunk)
{
    const bool own = PQtransactionStatus(conn) == PQTRANS_IDLE;
    const int rows = std::max(1, chunkRows.load());
    const QByteArray fetch = "fetch forward " + QByteArray::number(rows) + " from quvela_read";
    bool sendFailed = false;
    auto send = [&](const QByteArray& q, int n = 0, const char* const* v = nullptr) {
        if (!PQsendQueryParams(conn, q.constData(), n, nullptr, v, nullptr, nullptr, 0)) sendFailed = true;
    };
    auto flush = [&] {
        // Without a flush request the server keeps a FETCH's rows in its buffer until the Sync.
        if (!PQsendFlushRequest(conn) || PQflush(conn) != 0) sendFailed = true;
    };
    if (own) send("begin");
    // A cursor's plan is by default made for reading the first tenth of its rows; a listing reads them all.
    send("set local cursor_tuple_fraction = 1");
    send("declare quvela_read no scroll cursor for " + text, int(values.size()), values.data());
    constexpr int kAhead = 2;   // FETCHes with the server while a chunk is converted
    for (int k = 0; k < kAhead; ++k) send(fetch);
    flush();
    int queued = kAhead;
    std::optional<StatementFailure> failed;
    std::exception_ptr thrown;
    // The next request's result; the null that ends each request in pipeline mode is taken with it.
    auto next = [&]() -> PGresult* {
        PGresult* r = PQgetResult(conn);
        if (r && PQresultStatus(r) != PGRES_PIPELINE_SYNC) PQclear(PQgetResult(conn));
        return r;
    };
    auto expect = [&](ExecStatusType wanted) -> PGresult* {
        PGresult* r = next();
        const ExecStatusType status = r ? PQresultStatus(r) : PGRES_FATAL_ERROR;
        if (status == wanted) return r;
        if (!failed && status != PGRES_PIPELINE_ABORTED) failed = failureOf(conn, r);
        PQclear(r);
        return nullptr;
    };
    if (!sendFailed) {
        for (int k = 0; k < (own ? 3 : 2); ++k) PQclear(expect(PGRES_COMMAND_OK));
        bool more = !failed;
        while (queued > 0 && !sendFailed && PQstatus(conn) != CONNECTION_BAD) {
            PGresult* r = expect(PGRES_TUPLES_OK);
            --queued;
            if (!r) {
                more = false;
                continue;
            }
            const bool full = PQntuples(r) == rows;
            if (full && more && !thrown) {
                send(fetch);
                flush();
                ++queued;
            } else {
                more = false;
            }
            if (!failed && !thrown) {
                try {
                    chunk(r);
                } catch (...) {
                    thrown = std::current_exception();
                    more = false;
                }
            }
            PQclear(r);
        }
    }
    if (!failed && !thrown && !sendFailed) send(own ? "commit" : "close quvela_read");
    if (!sendFailed && PQpipelineSync(conn) != 1) sendFailed = true;
    // The rest of the pipeline: the end of the transaction or the cursor, then the Sync (after a failure
    // every request up to it comes back aborted).
    for (int nulls = 0; !sendFailed && PQstatus(conn) != CONNECTION_BAD && nulls < 4;) {
        PGresult* r = PQgetResult(conn);
        if (!r) {
            ++nulls;
            continue;
        }
        nulls = 0;
        const ExecStatusType status = PQresultStatus(r);
        if (status == PGRES_FATAL_ERROR && !failed) failed = failureOf(conn, r);
        PQclear(r);
        if (status == PGRES_PIPELINE_SYNC) break;
    }
    if (sendFailed && !failed) failed = failureOf(conn, nullptr);
    // Leaves pipeline mode only with nothing pending; whatever is still there is taken first (a broken
    // connection stays as it is: the session makes a new one).
    for (int k = 0; !PQexitPipelineMode(conn) && !sendFailed && PQstatus(conn) == CONNECTION_OK && k < 64; ++k)
        PQclear(PQgetResult(conn));
    // A transaction of this read's own that a failure left open is ended here; the caller's stays as
    // a failed statement leaves it.
    if (own && PQstatus(conn) == CONNECTION_OK && PQtransactionStatus(conn) != PQTRANS_IDLE) PQclear(PQexec(conn, "rollback"));
    lookForNotifications(db);
    if (thrown) std::rethrow_exception(thrown);
    if (failed) throw failed->error(db);
}

// Reads a statement's result, handing it over in one or more chunks. false when this path does not send
// the statement's values (the generic path then runs it).
bool readResult(clsCurrentDb& db, PGconn* conn, const QString& sql, const QVariantList& params,
                const std::function<void(PGresult*)>& chunk)
{
    std::vector<QByteArray> texts;
    std::vector<const char*> values;
    if (!paramTexts(params, texts, values)) return false;
    const QByteArray text = pgNumberedPlaceholders(sql);
    if (cursorQuery(text) && PQpipelineStatus(conn) == PQ_PIPELINE_OFF && namesLargeTable(conn, text) &&
        PQenterPipelineMode(conn)) {
        notifyServerStatement(sql, params);
        readThroughCursor(db, conn, text, values, chunk);
        return true;
    }
    bool sent = false;
    Result r{execute(db, conn, sql, params, sent)};
    if (sent) chunk(r.r);
    return sent;
}
}  // namespace

QByteArray pgNumberedPlaceholders(const QString& sql)
{
    const QByteArray in = sql.toUtf8();
    if (!in.contains('?')) return in;
    QByteArray out;
    out.reserve(in.size() + 16);
    int number = 0;
    char quote = 0;
    for (qsizetype i = 0; i < in.size(); ++i) {
        const char c = in[i];
        if (quote) {
            out += c;
            if (c == quote) quote = 0;   // a doubled quote closes and reopens: the same outcome
            continue;
        }
        if (c == '\'' || c == '"') {
            quote = c;
            out += c;
        } else if (c == '?') {
            out += '$' + QByteArray::number(++number);
        } else {
            out += c;
        }
    }
    return out;
}

void setPgNativeReads(bool on) { nativeReads = on; }

void setServerStatementObserver(std::function<void(const QString&, const QVariantList&)> o)
{
    std::lock_guard<std::mutex> l(observerLock);
    observer = std::move(o);
}

void notifyServerStatement(const QString& sql, const QVariantList& params)
{
    std::lock_guard<std::mutex> l(observerLock);
    if (observer) observer(sql, params);
}

bool pgReadAll(clsCurrentDb& db, const QString& sql, const QVariantList& params, ResultTable& out)
{
    PGconn* conn = connectionOf(db);
    if (!conn) return false;
    RowReader reader(db.dialect(), out);
    return readResult(db, conn, sql, params, [&](PGresult* r) { reader.read(r); });
}

bool pgReadTextColumn(clsCurrentDb& db, const QString& sql, const QVariantList& params, TextColumn& out)
{
    PGconn* conn = connectionOf(db);
    if (!conn) return false;
    return readResult(db, conn, sql, params, [&](PGresult* r) {
        if (PQnfields(r) < 1) return;
        const int rows = PQntuples(r);
        const Oid oid = PQftype(r, 0);
        for (int k = 0; k < rows; ++k) {
            if (PQgetisnull(r, k, 0)) out.append(nullptr, 0);
            else if (plainText(oid))
                out.append(PQgetvalue(r, k, 0), PQgetlength(r, k, 0));
            else
                out.append(driverValue(oid, PQgetvalue(r, k, 0), PQgetlength(r, k, 0)).toString());
        }
    });
}

void setPgFetchChunkRows(int rows) { chunkRows = rows; }

void setPgCursorTableRows(double rows) { cursorTableRows = rows; }

PGconn* pgNativeConnection(clsCurrentDb& db) { return connectionOf(db); }

PGresult* pgExecute(clsCurrentDb& db, PGconn* conn, const QString& sql, const QVariantList& params, bool& sent)
{
    return execute(db, conn, sql, params, sent);
}

QVariant pgDriverValue(unsigned int typeOid, const char* value, int length) { return driverValue(typeOid, value, length); }

}  // namespace qv
