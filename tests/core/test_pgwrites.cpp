// A server session sends its writes and transaction control through libpq, one round trip each; what the
// driver's path gives is what they must give. Each case runs twice on a fresh database, once each way,
// and both runs must give the expected outcome: what each step returned or the failure it threw, then
// the rows stored. On the file engine both runs take the one path there is and the expectations still
// hold; the cases that need a second server session or the wire run on the server only.
#include "core/db/audit.h"
#include "core/db/currentdb.h"
#include "core/db/dberror.h"
#include "core/db/pgnative.h"
#include "model/schema.h"
#include "support/testdb.h"
#include <QSqlDriver>
#include <QtTest>
#include <cstdio>
#include <libpq-fe.h>

using namespace qv;
using qv::test::TestDb;

namespace {

// Each value selects one case of play; the data rows store it as an int.
enum Scenario { InsertReturning, UpdateReturning, UpdateChangedMeanwhile, Counts, KeyTaken, RolledBack, LostInTransaction };

bool onServer() { return TestDb::engine() == TestDb::Engine::PostgreSQL; }

// A value with its type, so that a value of another type (a double for an amount, a text for a date)
// is told apart.
QString cell(const QVariant& v)
{
    // An invalid value and a null value both print as null, whatever their type.
    if (!v.isValid() || v.isNull()) return "null";
    // Currency values are labelled by hand and printed with Currency's own toString.
    if (v.metaType() == QMetaType::fromType<Currency>()) return "Currency " + v.value<Currency>().toString();
    // Other values print with their metatype name, so the text 7 and the integer 7 differ: a
    // 64-bit integer shows as qlonglong 7, and a double as double 70.25.
    return QString::fromLatin1(v.metaType().name()) + " " + v.toString();
}

// Each field of the current record goes through cell, and the fields are joined with | into one
// line.
QString current(const Recordset& rs)
{
    QStringList cells;
    for (int i = 0; i < rs.fieldCount(); ++i) cells << cell(rs.value(i));
    return cells.join(" | ");
}

// Gives the error's kind number and description, as in failed (1) followed by the text.
QString failure(const DbError& e) { return QString("failed (%1) %2").arg(int(e.kind())).arg(e.description()); }

// The rows the case left behind, as the engine keeps them, with the audit trail's records.
QStringList stored(clsCurrentDb& db)
{
    QStringList out;
    for (const QString& sql : {QString("select * from 户型"), QString("select * from 楼盘"), QString("select * from 预计付款"),
                               "select log_action, log_table, log_key, log_changes from " + kAuditTable + " order by log_id"}) {
        auto rs = db.OpenRecordset(sql);
        for (; !rs->Eof(); rs->MoveNext()) out << "stored: " + current(*rs);
    }
    return out;
}

const QString kUnit = "insert into 楼盘 (hos_id, hos_hstid, hos_price) values (?, ?, ?)";
const QString kPlan = "insert into 预计付款 (Add_pactid, Add_date, Add_money, Add_paid) values (?, ?, ?, ?)";

// Parses a Latin-1 literal into a Currency and takes the value out of the parse result.
Currency money(const char* text) { return Currency::parse(QString::fromLatin1(text)).value(); }

// Runs one scenario on the current session and returns what each step gave, followed by the stored
// rows; both paths must produce the same list.
QStringList play(Scenario s, TestDb& t)
{
    clsCurrentDb& db = CurrentDb();
    QStringList out;
    switch (s) {
    case InsertReturning: {
        auto types = db.OpenRecordset("select * from 户型");
        types->setAuditScreen("测试");
        types->AddNew();
        types->setValue("Hst_ID", "A1");
        types->setValue("Hst_buildarea", 89.9f);
        types->setValue("Hst_usearea", 70.25);
        types->setValue("Hst_type", "复    式");
        types->setValue("Hst_picture", "");   // Hst_memo stays null
        types->Update();
        // After the Update, current shows the record as the save returned it: 89.9f comes back as
        // double 89.9000015258789, the float widened, and the memo prints as null.
        out << "returned: " + current(*types);
        auto plan = db.OpenRecordset("select * from 预计付款");
        plan->setAuditScreen("测试");
        const QList<QVariantList> rows{{7, QDate(2021, 3, 4), QVariant::fromValue(money("1234567.8912")), "O'Neil \"引号\" ?;"},
                                       {7, QDate(2000, 2, 29), QVariant::fromValue(money("-0.0001")), "否"},
                                       {8, QDate(2026, 12, 31), QVariant::fromValue(money("98765432109.5")), "a?b"}};
        for (const QVariantList& r : rows) {
            plan->AddNew();
            // The plan values are set by field index in table order: contract, date, amount, paid
            // text.
            for (int i = 0; i < r.size(); ++i) plan->setValue(i, r[i]);
            plan->Update();
            out << "returned: " + current(*plan);
        }
        break;
    }
    // The recordset sits on the one unit row. setValue without AddNew edits that row, and the
    // audit record lists both changed fields with their old and new values.
    case UpdateReturning: {
        db.ExeSql(kUnit, QString("01"), QString("A1"), money("5000"));
        auto units = db.OpenRecordset("select * from 楼盘");
        units->setAuditScreen("测试");
        units->setValue("hos_price", QVariant::fromValue(money("98765432109.5")));
        units->setValue("hos_hstid", "B'2");
        units->Update();
        out << "returned: " + current(*units);
        break;
    }
    case UpdateChangedMeanwhile: {
        db.ExeSql(kUnit, QString("01"), QString("A1"), money("5000"));
        db.ExeSql(kPlan, 1, QDate(2021, 1, 1), money("10"), QString("否"));
        auto units = db.OpenRecordset("select * from 楼盘");
        auto plan = db.OpenRecordset("select * from 预计付款");
        // After this session has read both tables, a second workstation raises the unit's price to
        // 6000 and deletes every plan row.
        auto other = t.otherWorkstation();
        other->ExeSql("update 楼盘 set hos_price = ? where hos_id = ?", money("6000"), QString("01"));
        other->ExeSql("delete from 预计付款");
        units->setValue("hos_price", QVariant::fromValue(money("7000")));
        try {
            // The save fails with kind 0. The pending line shows 7000 still held by the recordset
            // until CancelUpdate drops it, while the stored row keeps the other workstation's
            // 6000.
            units->Update();
            out << "updated";
        } catch (const DbError& e) {
            out << failure(e);
            out << "pending: " + current(*units);
            units->CancelUpdate();
        }
        try {
            // Deleting the plan row that is already gone fails with the same message. No audit
            // record is stored for either failure.
            plan->Delete();
            out << "deleted";
        } catch (const DbError& e) {
            out << failure(e);
        }
        break;
    }
    case Counts: {
        // ExeSql returns the affected row count, so each insert reports 1.
        for (int k = 0; k < 3; ++k) out << QString("insert: %1").arg(db.ExeSql(kPlan, 1, QDate(2021, 1, 1 + k), money("10"), QString("否")));
        db.ExeSql(kPlan, 2, QDate(2021, 2, 1), money("20"), QString("是"));
        // Contract 1 has the three inserted rows, so the update reports 3. Contract 9 has none and
        // reports 0. The delete then removes 3, and the repeat removes 0.
        out << QString("update: %1").arg(db.ExeSql("update 预计付款 set Add_paid = ? where Add_pactid = ?", QString("是"), 1));
        out << QString("update none: %1").arg(db.ExeSql("update 预计付款 set Add_paid = ? where Add_pactid = ?", QString("是"), 9));
        out << QString("delete: %1").arg(db.ExeSql("delete from 预计付款 where Add_pactid = ?", 1));
        out << QString("delete again: %1").arg(db.ExeSql("delete from 预计付款 where Add_pactid = ?", 1));
        // The recordset holds only contract 2's row. Deleting it leaves RecordCount at 0 and, with
        // the audit screen set, stores one 删除 record, the only audit record, since the ExeSql
        // writes store none.
        auto plan = db.OpenRecordset("select * from 预计付款");
        plan->setAuditScreen("测试");
        plan->Delete();
        out << QString("left in the recordset: %1").arg(plan->RecordCount());
        break;
    }
    case KeyTaken: {
        db.ExeSql(kUnit, QString("01"), QString("A1"), money("5000"));
        try {
            // A second 01 breaks the key: the failure has kind 1 and a description starting with
            // kKeyClash.
            db.ExeSql(kUnit, QString("01"), QString("A2"), money("1"));
            out << "inserted twice";
        } catch (const DbError& e) {
            out << failure(e);
        }
        auto units = db.OpenRecordset("select * from 楼盘");
        units->AddNew();
        units->setValue("hos_id", "01");
        units->setValue("hos_hstid", "A3");
        units->setValue("hos_price", QVariant::fromValue(money("2")));
        try {
            // The same clash through a recordset save fails the same way, and CancelUpdate drops
            // the pending row.
            units->Update();
            out << "added twice";
        } catch (const DbError& e) {
            out << failure(e);
            units->CancelUpdate();
        }
        // The failed save's own transaction was rolled back: the next one works.
        db.ExeSql(kUnit, QString("02"), QString("A1"), money("3"));
        break;
    }
    case RolledBack: {
        {
            // The inner scope ends without a commit, so the unit, the plan row and the audit
            // record written inside are all discarded. Only the 02 unit from the committed
            // transaction after it is stored.
            Transaction tx(db);
            db.ExeSql(kUnit, QString("01"), QString("A1"), money("5000"));
            auto plan = db.OpenRecordset("select * from 预计付款");
            plan->setAuditScreen("测试");
            plan->AddNew();
            plan->setValue("Add_pactid", 1);
            plan->setValue("Add_date", QDate(2021, 1, 1));
            plan->setValue("Add_money", QVariant::fromValue(money("1")));
            plan->setValue("Add_paid", "否");
            plan->Update();
            writeAudit(db, {kAuditSign, "测试", "合同", "1", {}});
            // Inside the transaction, this session counts its own uncommitted plan row: 1.
            out << QString("inside: %1 plan row(s)").arg(db.OpenRecordset("select count(*) from 预计付款")->value(0).toInt());
        }   // not committed
        Transaction tx(db);
        db.ExeSql(kUnit, QString("02"), QString("A1"), money("1"));
        tx.commit();
        break;
    }
    case LostInTransaction: {
        // The backend process ID of this session, read through libpq from the driver's handle, so
        // that the other workstation can end it mid-transaction.
        const int pid = PQbackendPID(*static_cast<PGconn* const*>(db.connection().driver()->handle().data()));
        try {
            Transaction tx(db);
            db.ExeSql(kUnit, QString("01"), QString("A1"), money("5000"));
            t.otherWorkstation()->ExeSql("select pg_terminate_backend(?)", pid);
            // The second insert or the commit meets the ended connection and throws kind 6, and
            // unit 01 is lost with the transaction.
            db.ExeSql(kUnit, QString("02"), QString("A1"), money("5000"));
            tx.commit();
            out << "committed";
        } catch (const DbError& e) {
            // The engine's own words about the lost connection vary; what the user is told does not.
            out << QString("failed (%1) %2").arg(int(e.kind())).arg(e.description().section('\n', 0, 0));
        }
        out << QString("broken: %1").arg(db.connectionBroken());
        // The next save connects again and lands.
        db.ExeSql(kUnit, QString("03"), QString("A1"), money("1"));
        // Exactly one reconnection, and 03 is the only unit stored, since 01 went with the broken
        // transaction.
        out << QString("reconnections: %1").arg(db.reconnections());
        break;
    }
    }
    // The step lines come first, then the stored rows.
    return out + stored(db);
}

// The messages this session sends to the server while work runs (libpq's trace of the wire).
QStringList sentWhile(const std::function<void()>& work)
{
    // The PGconn pointer is read out of the driver's handle, as in LostInTransaction.
    PGconn* conn = *static_cast<PGconn* const*>(CurrentDb().connection().driver()->handle().data());
    // libpq writes its trace into a temporary file with timestamps suppressed. The trace is
    // stopped before the file is flushed and read back from the start.
    FILE* trace = std::tmpfile();
    PQtrace(conn, trace);
    PQsetTraceFlags(conn, PQTRACE_SUPPRESS_TIMESTAMPS);
    work();
    PQuntrace(conn);
    std::fflush(trace);
    std::rewind(trace);
    QStringList sent;
    char line[4096];
    while (std::fgets(line, sizeof line, trace))
        if (line[0] == 'F') sent << QString::fromUtf8(line).trimmed();
    std::fclose(trace);
    return sent;
}

// One request and its answer: a simple query, or the parse-bind-execute of an extended one ending in Sync.
int roundTrips(const QStringList& sent)
{
    // Matches a sent line whose message type, after the F and the length, is Query or Sync. Each
    // of these ends one request, so their count is the number of round trips.
    static const QRegularExpression request(R"(^F\t\d+\t(Query|Sync)\b)");
    return int(sent.filter(request).size());
}

struct NativeWrites {
    // Sets the same path switch the reads use for the whole run. The destructor puts it back to
    // true even when a check returns early.
    explicit NativeWrites(bool on) { setPgNativeReads(on); }
    ~NativeWrites() { setPgNativeReads(true); }
};

}  // namespace

class TestPgWrites : public QObject {
    Q_OBJECT

private slots:
    void writesGiveWhatTheDriverGives_data()
    {
        QTest::addColumn<int>("scenario");
        QTest::addColumn<bool>("serverOnly");
        QTest::addColumn<QStringList>("expected");
        // The start shared by every audit line of an insert, with the action 新增 as text.
        const QString audit = "stored: QString 新增 | QString ";
        // The returned and stored lines match. The audit changes show (空) for the empty old value,
        // and dates as year/month/day without leading zeros.
        QTest::newRow("insert returning: single, null, blanks, amounts, dates, quotes")
            << int(InsertReturning) << false
            << QStringList{"returned: QString A1 | double 89.9000015258789 | double 70.25 | QString 复    式 | null | QString ",
                           "returned: qlonglong 7 | QDate 2021-03-04 | Currency 1234567.8912 | QString O'Neil \"引号\" ?;",
                           "returned: qlonglong 7 | QDate 2000-02-29 | Currency -0.0001 | QString 否",
                           "returned: qlonglong 8 | QDate 2026-12-31 | Currency 98765432109.5 | QString a?b",
                           "stored: QString A1 | double 89.9000015258789 | double 70.25 | QString 复    式 | null | QString ",
                           "stored: qlonglong 7 | QDate 2021-03-04 | Currency 1234567.8912 | QString O'Neil \"引号\" ?;",
                           "stored: qlonglong 7 | QDate 2000-02-29 | Currency -0.0001 | QString 否",
                           "stored: qlonglong 8 | QDate 2026-12-31 | Currency 98765432109.5 | QString a?b",
                           audit + "户型 | QString A1 | QString Hst_ID: (空) -> A1\nHst_buildarea: (空) -> 89.9\nHst_usearea: (空) -> 70.25\n"
                                   "Hst_type: (空) -> 复    式\nHst_picture: (空) -> ",
                           audit + "预计付款 | QString 7 | QString Add_pactid: (空) -> 7\nAdd_date: (空) -> 2021/3/4\n"
                                   "Add_money: (空) -> 1234567.8912\nAdd_paid: (空) -> O'Neil \"引号\" ?;",
                           audit + "预计付款 | QString 7 | QString Add_pactid: (空) -> 7\nAdd_date: (空) -> 2000/2/29\n"
                                   "Add_money: (空) -> -0.0001\nAdd_paid: (空) -> 否",
                           audit + "预计付款 | QString 8 | QString Add_pactid: (空) -> 8\nAdd_date: (空) -> 2026/12/31\n"
                                   "Add_money: (空) -> 98765432109.5\nAdd_paid: (空) -> a?b"};
        QTest::newRow("update returning") << int(UpdateReturning) << false
                                          << QStringList{"returned: QString 01 | QString B'2 | Currency 98765432109.5",
                                                         "stored: QString 01 | QString B'2 | Currency 98765432109.5",
                                                         "stored: QString 修改 | QString 楼盘 | QString 01 | QString "
                                                         "hos_hstid: A1 -> B'2\nhos_price: 5000 -> 98765432109.5"};
        // The same message is expected for both the failed update and the failed delete.
        const QString meanwhile = "failed (0) 该记录已被其他用户修改或删除，本次修改没有保存。请关闭本窗口后重新打开，再进行操作。";
        QTest::newRow("update and delete of rows changed meanwhile")
            << int(UpdateChangedMeanwhile) << false
            << QStringList{meanwhile, "pending: QString 01 | QString A1 | Currency 7000", meanwhile,
                           "stored: QString 01 | QString A1 | Currency 6000"};
        QTest::newRow("affected row counts")
            << int(Counts) << false
            << QStringList{"insert: 1", "insert: 1", "insert: 1", "update: 3", "update none: 0", "delete: 3",
                           "delete again: 0", "left in the recordset: 0",
                           "stored: QString 删除 | QString 预计付款 | QString 2 | QString Add_pactid: 2 -> (空)\n"
                           "Add_date: 2021/2/1 -> (空)\nAdd_money: 20 -> (空)\nAdd_paid: 是 -> (空)"};
        // The trailing * asks only that the line start with the text before it.
        QTest::newRow("a key another row holds")
            << int(KeyTaken) << false
            << QStringList{"failed (1) " + kKeyClash + "*", "failed (1) " + kKeyClash + "*",
                           "stored: QString 01 | QString A1 | Currency 5000", "stored: QString 02 | QString A1 | Currency 3"};
        QTest::newRow("a transaction not committed leaves nothing")
            << int(RolledBack) << false
            << QStringList{"inside: 1 plan row(s)", "stored: QString 02 | QString A1 | Currency 1"};
        // Marked server only because ending a backend needs a second server session.
        QTest::newRow("connection lost inside a transaction")
            << int(LostInTransaction) << true
            << QStringList{"failed (6) 与数据库服务器的连接已断开，本次修改没有保存（未完成的修改已被撤销，数据保持原样）。连接恢复后请重新保存。",
                           "broken: 1", "reconnections: 1", "stored: QString 03 | QString A1 | Currency 1"};
    }
    void writesGiveWhatTheDriverGives()
    {
        QFETCH(int, scenario);
        QFETCH(bool, serverOnly);
        QFETCH(QStringList, expected);
        if (serverOnly && !onServer()) QSKIP("needs a second session on the server");
        QStringList outcome[2];
        // The native run goes first, and each run gets its own fresh TestDb so neither sees the
        // other's rows; outcome[true] is the native run.
        for (const bool native : {true, false}) {
            TestDb t;
            const NativeWrites way(native);
            outcome[native] = play(Scenario(scenario), t);
        }
        // The two ways give the same, to the last character of every message.
        QCOMPARE(outcome[true], outcome[false]);
        const QStringList& got = outcome[true];
        QCOMPARE(got.size(), expected.size());
        for (int i = 0; i < got.size(); ++i) {
            // A trailing * means a prefix match, and QVERIFY2 shows the line that differed.
            if (expected[i].endsWith('*')) QVERIFY2(got[i].startsWith(expected[i].chopped(1)), qPrintable(got[i]));
            else QCOMPARE(got[i], expected[i]);
        }
    }

    // A signing's statements inside the write lock: with the native path each is one request to the
    // server, none prepared and deallocated; the lock is held until the commit.
    void signingStatementsTakeOneRoundTripEach()
    {
        if (!onServer()) QSKIP("the wire of the server");
        // trips is indexed by the bool, like outcome above.
        int trips[2] = {0, 0};
        for (const bool native : {true, false}) {
            TestDb t;
            clsCurrentDb& db = CurrentDb();
            auto other = t.otherWorkstation();
            // Counts granted advisory locks from the other session, which can see this session's
            // lock while it is held.
            const QString locks = "select count(*) from pg_locks where locktype = 'advisory' and granted";
            const NativeWrites way(native);
            const QStringList sent = sentWhile([&] {
                Transaction tx(db);
                // Exactly one lock is seen from the other workstation right after the transaction
                // begins.
                QCOMPARE(other->OpenRecordset(locks)->value(0).toInt(), 1);
                auto plan = db.OpenRecordset("select * from 预计付款 where Add_pactid = ?", 1);
                // Auditing of the save is off; the audit record is instead written with writeAudit
                // from the save's lastChanges, as one of the counted statements.
                plan->setAudited(false);
                plan->AddNew();
                plan->setValue("Add_pactid", 1);
                plan->setValue("Add_date", QDate(2021, 1, 1));
                plan->setValue("Add_money", QVariant::fromValue(money("1")));
                plan->setValue("Add_paid", "否");
                plan->Update();
                writeAudit(db, {kAuditSign, "测试", "合同", "1", plan->lastChanges()});
                db.ExeSql(db.dialect().notifyStatement(), QString("quvela_test"), QString("01"));
                tx.commit();
            });
            // After the commit the lock is gone, and the other session sees the new plan row.
            QCOMPARE(other->OpenRecordset(locks)->value(0).toInt(), 0);
            QCOMPARE(other->OpenRecordset("select count(*) from 预计付款")->value(0).toInt(), 1);
            trips[native] = roundTrips(sent);
            // Named prepared statements travel as Query messages whose text starts with PREPARE,
            // EXECUTE or DEALLOCATE; only the driver's path may send them.
            const bool prepares = !sent.filter(QRegularExpression("\tQuery\t *\"(PREPARE|EXECUTE|DEALLOCATE) ")).isEmpty();
            QCOMPARE(prepares, !native);
        }
        // BEGIN, the lock, the read, the insert, the audit record, the notice, COMMIT.
        QCOMPARE(trips[true], 7);
        // The driver's path must need more round trips; the message shows how many it took.
        QVERIFY2(trips[false] > trips[true], qPrintable(QString::number(trips[false])));
    }

    // A notice another workstation sends while this session is inside its write transaction comes to
    // this session with the answer to its COMMIT: libpq reads it there, and the driver must still hand it
    // to the listener (nothing more arrives on the socket to make the driver look).
    void noticeArrivingWithAWriteIsDelivered()
    {
        if (!onServer()) QSKIP("notices are the server's");
        TestDb t;
        clsCurrentDb& db = CurrentDb();
        QSqlDriver* driver = db.connection().driver();
        // Subscribing must succeed, or nothing could be heard.
        QVERIFY(driver->subscribeToNotification("quvela_test"));
        QStringList heard;
        connect(driver, &QSqlDriver::notification, this,
                [&](const QString& name, QSqlDriver::NotificationSource, const QVariant& payload) {
                    heard << name + " " + payload.toString();
                });
        {
            Transaction tx(db);
            db.ExeSql(kUnit, QString("01"), QString("A1"), money("1"));
            // The other workstation notifies quvela_test with payload 07 while this session's
            // transaction is still open.
            t.otherWorkstation()->ExeSql(db.dialect().notifyStatement(), QString("quvela_test"), QString("07"));
            QTest::qWait(100);   // the events of the socket handled: nothing to hear inside the transaction
            QVERIFY(heard.isEmpty());
            tx.commit();
        }
        // PostgreSQL holds a notice for a session inside a transaction until that transaction
        // ends, so the notice arrives with the COMMIT's answer. QTRY_COMPARE keeps handling events
        // until the notice is heard or its timeout passes.
        QTRY_COMPARE(heard, QStringList{"quvela_test 07"});
        driver->unsubscribeFromNotification("quvela_test");
    }
};

QTEST_MAIN(TestPgWrites)
#include "test_pgwrites.moc"
