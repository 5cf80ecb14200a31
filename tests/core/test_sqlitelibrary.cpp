// The native reads use the handle of Qt's SQLite driver with the SQLite library this program links.
// That is sound only when both are one library: checked here on the libraries the build really uses,
// and at run time by nativeSqlite (a mismatch reads through Qt only).
#include "core/db/currentdb.h"
#include "core/db/sqlitenative.h"
#include "support/testdb.h"
#include <QFileInfo>
#include <QSqlQuery>
#include <QtTest>
#include <sqlite3.h>

using namespace qv;

class TestSqliteLibrary : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { test::TestDb::setEngine(test::TestDb::Engine::SQLite); }
    void driverRunsTheLinkedLibrary()
    {
        test::TestDb db;
        QSqlDatabase& conn = CurrentDb().connection();
        QSqlQuery q(conn);
        QVERIFY(q.exec("select sqlite_version(), sqlite_source_id()"));
        QVERIFY(q.next());
        // The same release and the same source: one library under both paths.
        QCOMPARE(q.value(0).toString(), QString::fromLatin1(sqlite3_libversion()));
        QCOMPARE(q.value(1).toString(), QString::fromLatin1(sqlite3_sourceid()));
        QCOMPARE(sqliteDriverSourceId(conn), sqliteLinkedSourceId());
        // So the check lets the native path work, on the very handle Qt holds.
        sqlite3* handle = nativeSqlite(conn);
        QVERIFY(handle != nullptr);
        QCOMPARE(QString::fromUtf8(sqlite3_db_filename(handle, "main")),
                 QFileInfo(CurrentDb().settings().sqlitePath).canonicalFilePath());
    }
    void nativeReadsMatchQtReads()
    {
        test::TestDb db;
        CurrentDb().ExeSql("insert into 户型 values ('T1', 1, 2, '一室', null, 'p')");
        ResultTable native;
        QVERIFY(sqliteReadAll(CurrentDb().connection(), "select Hst_ID, Hst_type from 户型", {}, native));
        QCOMPARE(native.rows.size(), 1);
        QSqlQuery q(CurrentDb().connection());
        QVERIFY(q.exec("select Hst_ID, Hst_type from 户型"));
        QVERIFY(q.next());
        QCOMPARE(native.rows[0].value(0).toString(), q.value(0).toString());
        QCOMPARE(native.rows[0].value(1).toString(), q.value(1).toString());
    }
};

QTEST_GUILESS_MAIN(TestSqliteLibrary)
#include "test_sqlitelibrary.moc"
