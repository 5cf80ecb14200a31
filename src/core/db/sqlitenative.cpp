/*
 * Reads query results through the SQLite C library underneath a Qt connection instead of Qt's
 * per-value path. nativeSqlite takes the driver's sqlite3 handle and keeps it only when, as
 * checked once per process and cached in librariesMatch, the driver and the linked library report
 * the same source id. prepare compiles the statement and binds its parameters. Both readers then
 * step it: sqliteReadTextColumn copies first-column texts, and sqliteReadAll turns each cell into
 * a RowBuilder call, chosen by its storage class and by the schema type findColumn gives for its
 * column name. A failing prepare or step is thrown through sqliteFault with the engine's code and
 * message.
 */
#include "core/db/sqlitenative.h"
#include "core/db/dberror.h"
#include "core/db/engineerror.h"
#include "model/schema.h"
#include <QDate>
#include <QSqlDriver>
#include <QSqlQuery>
#include <atomic>
#include <sqlite3.h>
#include <cstdio>
#include <vector>

namespace qv {

namespace {

// Finalizes the statement on every way out, a throw included; a null st also reaches
// sqlite3_finalize, which SQLite treats as a no-op.
struct Statement {
    sqlite3_stmt* st = nullptr;
    ~Statement() { sqlite3_finalize(st); }
};

// Fewer than 10 bytes, a missing dash or a non-digit in any field gives an invalid date; a
// well-formed but impossible value such as month 13 is rejected by QDate itself.
QDate isoDate(const unsigned char* s, int n)
{
    // "yyyy-MM-dd" (a time after it is ignored)
    if (n < 10 || s[4] != '-' || s[7] != '-') return {};
    auto digits = [&](int from, int count) {
        int v = 0;
        for (int i = from; i < from + count; ++i) {
            if (s[i] < '0' || s[i] > '9') return -1;
            v = v * 10 + (s[i] - '0');
        }
        return v;
    };
    const int y = digits(0, 4), m = digits(5, 2), d = digits(8, 2);
    if (y < 0 || m < 0 || d < 0) return {};
    return QDate(y, m, d);
}

// Null or invalid values bind as NULL, integer kinds and Bool as int64 (true is 1), Float and
// Double as double, and anything else as its toString() in UTF-8; SQLITE_TRANSIENT makes SQLite
// copy the bytes because b dies at the end of the block.
void bind(sqlite3_stmt* st, int i, const QVariant& v)
{
    if (!v.isValid() || v.isNull()) { sqlite3_bind_null(st, i); return; }
    switch (v.typeId()) {
    case QMetaType::Int: case QMetaType::LongLong: case QMetaType::Short: case QMetaType::UInt:
    case QMetaType::Bool:
        sqlite3_bind_int64(st, i, v.toLongLong());
        return;
    case QMetaType::Double: case QMetaType::Float:
        sqlite3_bind_double(st, i, v.toDouble());
        return;
    default: {
        const QByteArray b = v.toString().toUtf8();
        sqlite3_bind_text(st, i, b.constData(), int(b.size()), SQLITE_TRANSIENT);
    }
    }
}

// Whether Qt's driver runs on the SQLite library this program links, decided once per process.
std::atomic<int> librariesMatch{-1};   // -1 not yet known
}  // namespace

// Asked through a Qt query, so the library answering is the one inside Qt's driver; empty when the
// query fails.
QString sqliteDriverSourceId(QSqlDatabase& db)
{
    QSqlQuery q(db);
    if (!q.exec("select sqlite_source_id()") || !q.next()) return {};
    return q.value(0).toString();
}

QString sqliteLinkedSourceId() { return QString::fromLatin1(sqlite3_sourceid()); }

sqlite3* nativeSqlite(QSqlDatabase& db)
{
    if (!db.isValid() || !db.driver() || !db.isOpen()) return nullptr;
    const QVariant handle = db.driver()->handle();
    // The handle is read as a sqlite3* only when the driver says it holds exactly that type.
    if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3*") != 0) return nullptr;
    if (librariesMatch.load() < 0) {
        const QString driver = sqliteDriverSourceId(db);
        if (driver.isEmpty()) return nullptr;   // the connection cannot answer now: asked again next time
        const bool same = driver == sqliteLinkedSourceId();
        if (!same)
            qWarning("Qt's SQLite driver runs SQLite %s, this program links %s: reading through Qt only",
                     qPrintable(driver), sqlite3_sourceid());
        librariesMatch = same ? 1 : 0;
    }
    if (librariesMatch.load() == 0) return nullptr;
    return *static_cast<sqlite3* const*>(handle.data());
}

namespace {
sqlite3* nativeConnection(QSqlDatabase& db) { return nativeSqlite(db); }

// On success s.st can still be null, for SQL holding only whitespace or comments, which callers
// treat as an empty result; parameters bind in list order to placeholders 1, 2 and so on.
void prepare(sqlite3* conn, const QString& sql, const QVariantList& params, Statement& s)
{
    const QByteArray text = sql.toUtf8();
    if (sqlite3_prepare_v2(conn, text.constData(), int(text.size()), &s.st, nullptr) != SQLITE_OK)
        throw sqliteFault(sqlite3_extended_errcode(conn), QString::fromUtf8(sqlite3_errmsg(conn)));
    if (s.st)
        for (int i = 0; i < params.size(); ++i) bind(s.st, i + 1, params[i]);
}

}  // namespace

bool sqliteReadTextColumn(QSqlDatabase& db, const QString& sql, const QVariantList& params, TextColumn& out)
{
    sqlite3* conn = nativeConnection(db);
    if (!conn) return false;
    Statement s;
    prepare(conn, sql, params, s);
    if (!s.st) return true;   // an empty statement
    int rc;
    while ((rc = sqlite3_step(s.st)) == SQLITE_ROW) {
        // A NULL value gives a null pointer and is appended with length 0; the text is fetched
        // before its byte count.
        const char* t = reinterpret_cast<const char*>(sqlite3_column_text(s.st, 0));
        out.append(t, t ? sqlite3_column_bytes(s.st, 0) : 0);
    }
    if (rc != SQLITE_DONE) throw sqliteFault(sqlite3_extended_errcode(conn), QString::fromUtf8(sqlite3_errmsg(conn)));
    return true;
}

bool sqliteReadAll(QSqlDatabase& db, const QString& sql, const QVariantList& params, ResultTable& out)
{
    sqlite3* conn = nativeConnection(db);
    if (!conn) return false;
    Statement s;
    prepare(conn, sql, params, s);
    if (!s.st) return true;   // an empty statement

    // out.names is replaced but out.rows is appended to; a column whose name findColumn does not
    // know keeps known at 0 and is read by storage class alone.
    const int n = sqlite3_column_count(s.st);
    std::vector<ValueType> types(size_t(n), ValueType::Text);
    std::vector<char> known(size_t(n), 0);
    out.names.clear();
    for (int i = 0; i < n; ++i) {
        out.names << QString::fromUtf8(sqlite3_column_name(s.st, i));
        if (const ColumnDef* c = findColumn(out.names.last())) {
            types[size_t(i)] = c->type;
            known[size_t(i)] = 1;
        }
    }
    // One builder serves the whole result; take() after each step resets every cell to null, so a
    // SQLITE_NULL cell needs no call.
    RowBuilder row(n);
    int rc;
    while ((rc = sqlite3_step(s.st)) == SQLITE_ROW) {
        for (int i = 0; i < n; ++i) {
            switch (sqlite3_column_type(s.st, i)) {
            case SQLITE_NULL: break;
            case SQLITE_INTEGER: {
                const qlonglong v = sqlite3_column_int64(s.st, i);
                if (!known[i]) { row.setInt(i, v); break; }
                switch (types[i]) {
                case ValueType::Currency: {
                    qint64 units = 0;
                    // Amounts are held as v times 10000 units, so 12 becomes 120000; a value too
                    // large to multiply without overflow is kept as a double.
                    if (__builtin_mul_overflow(v, qint64(10000), &units)) row.setDouble(i, double(v));
                    else row.setCurrency(i, Currency::fromUnits(units));
                    break;
                }
                case ValueType::Single: case ValueType::Double: row.setDouble(i, double(v)); break;
                case ValueType::Text: {
                    // 24 bytes hold the longest int64 text, the 20 characters of its minimum, plus
                    // the terminator.
                    char digits[24];
                    const int len = std::snprintf(digits, sizeof digits, "%lld", v);
                    row.setText(i, digits, len);
                    break;
                }
                default: row.setInt(i, v); break;
                }
                break;
            }
            case SQLITE_FLOAT: {
                const double v = sqlite3_column_double(s.st, i);
                // A text column receives SQLite's own text rendering of the double.
                if (known[i] && types[i] == ValueType::Text) {
                    const char* t = reinterpret_cast<const char*>(sqlite3_column_text(s.st, i));
                    row.setText(i, t, sqlite3_column_bytes(s.st, i));
                } else if (known[i] && types[i] == ValueType::Currency) {
                    // The column keeps 15 significant digits: that many give back the stored decimal.
                    if (const auto c = currencyOf(QVariant(v))) row.setCurrency(i, *c);
                    else row.setDouble(i, v);
                } else {
                    row.setDouble(i, v);
                }
                break;
            }
            default: {
                // SQLITE_TEXT and SQLITE_BLOB both arrive here and are read as bytes with their
                // count.
                const unsigned char* t = sqlite3_column_text(s.st, i);
                const int len = sqlite3_column_bytes(s.st, i);
                // A date text that isoDate rejects falls through and is kept as text, since Date
                // columns skip the number parse below.
                if (known[i] && types[i] == ValueType::Date) {
                    const QDate d = isoDate(t, len);
                    if (d.isValid()) { row.setDate(i, d); break; }
                }
                if (known[i] && types[i] != ValueType::Text && types[i] != ValueType::Date) {
                    // A number stored as text in a number column (rare).
                    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(t), len);
                    if (types[i] == ValueType::Currency) {
                        if (const auto c = Currency::parse(text)) { row.setCurrency(i, *c); break; }
                    }
                    bool ok = false;
                    const double v = text.toDouble(&ok);
                    if (ok) {
                        if (types[i] == ValueType::Integer || types[i] == ValueType::Short) row.setInt(i, qlonglong(v));
                        else row.setDouble(i, v);
                        break;
                    }
                }
                // Text columns, unparsable numbers and columns of unknown name keep the raw bytes.
                row.setText(i, reinterpret_cast<const char*>(t), len);
            }
            }
        }
        out.rows.push_back(row.take());
    }
    if (rc != SQLITE_DONE) throw sqliteFault(sqlite3_extended_errcode(conn), QString::fromUtf8(sqlite3_errmsg(conn)));
    return true;
}

}  // namespace qv
