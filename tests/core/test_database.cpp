// The database session, the recordset and the schema.
#include "core/appservices.h"
#include "core/db/copydb.h"
#include "core/db/createdb.h"
#include "core/db/currentdb.h"
#include "core/db/dberror.h"
#include "core/db/inifile.h"
#include "core/db/password.h"
#include "model/schema.h"
#include "support/scriptedprompt.h"
#include "support/testdb.h"
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

using namespace qv;
using qv::test::ProgramEnded;
using qv::test::ScriptedPrompt;
using qv::test::TestDb;

namespace {
// An empty database of either engine that goes away with the test: a file in a temporary folder, or a
// database of its own on the test server.
struct TempTarget {
    QTemporaryDir dir;
    ConnectionSettings settings;
    explicit TempTarget(TestDb::Engine engine)
    {
        if (engine == TestDb::Engine::SQLite) {
            settings.sqlitePath = dir.path() + "/Data.mdb";
            return;
        }
        settings = connectionSettingsFor(qEnvironmentVariable("QUVELA_TEST_PG"));
        settings.pgDatabase = QString("quvela_copy%1_%2").arg(QCoreApplication::applicationPid()).arg(++serial());
    }
    ~TempTarget()
    {
        if (settings.engine != TestDb::Engine::PostgreSQL) return;
        ConnectionSettings admin = settings;
        admin.pgDatabase = "postgres";
        try {
            clsCurrentDb server(admin);
            server.ExeSql("DROP DATABASE IF EXISTS " + settings.pgDatabase + " WITH (FORCE)");
        } catch (...) {
        }
    }
    // Creates it (empty) and returns how to connect to it.
    ConnectionSettings open()
    {
        ConnectionSettings s = settings;
        s.createIfMissing = true;
        ensureServerDatabase(s);
        return s;
    }
    static int& serial()
    {
        static int n = 0;
        return n;
    }
};

// Every row of every table in its listed order, as text: the same on both engines for the same data.
QStringList dump(clsCurrentDb& db)
{
    QStringList out;
    for (const TableDef& t : schemaTables()) {
        auto rs = db.OpenRecordset("select * from " + t.name);
        for (rs->MoveFirst(); !rs->Eof(); rs->MoveNext()) {
            QStringList cells;
            for (int i = 0; i < rs->fieldCount(); ++i) cells << rs->text(i);
            out << t.name + ": " + cells.join(" | ");
        }
    }
    return out;
}
}  // namespace

class TestDatabase : public QObject {
    Q_OBJECT

private slots:
    // Every case runs on both engines: the file (SQLite) and the server (PostgreSQL).
    void initTestCase_data()
    {
        QTest::addColumn<int>("engine");
        QTest::newRow("sqlite") << int(TestDb::Engine::SQLite);
        QTest::newRow("postgresql") << int(TestDb::Engine::PostgreSQL);
    }
    void init()
    {
        QFETCH_GLOBAL(int, engine);
        TestDb::setEngine(TestDb::Engine(engine));
        if (TestDb::engine() == TestDb::Engine::PostgreSQL && !TestDb::serverAvailable())
            QSKIP(TestDb::noServerMessage());
    }

    void currentDbIsCreatedOnFirstUseAndReleased()
    {
        TestDb t;
        QVERIFY(!CurrentDbExists());
        QVERIFY(CurrentDb().isOpen());
        QVERIFY(CurrentDbExists());
        const QString name = CurrentDb().connection().connectionName();
        ReleaseCurrentDb();
        QVERIFY(!CurrentDbExists());
        QVERIFY(!QSqlDatabase::contains(name));
    }

    void semicolonsRemovedFromRecordsetTextOnly()
    {
        TestDb t;
        // A ";" inside a quoted value disappears from the text; a bound value keeps it.
        auto rs = CurrentDb().OpenRecordset("  select 'a;b' as v, ? as w;  ", QString("c;d"));
        QCOMPARE(rs->text(0), QString("ab"));
        QCOMPARE(rs->text(1), QString("c;d"));
        // ExeSql keeps the text as it is: a ";" inside a literal is stored.
        CurrentDb().ExeSql("insert into 楼盘 values ('0101;101', 'A1', 1)");
        auto back = CurrentDb().OpenRecordset("select * from 楼盘");
        QCOMPARE(back->text(0), QString("0101;101"));
    }

    void tablesHaveTheirColumnsInOrder()
    {
        TestDb t;
        for (const TableDef& table : schemaTables()) {
            auto rs = CurrentDb().OpenRecordset("select * from " + table.name);
            QCOMPARE(rs->fieldCount(), table.columns.size());
            for (int i = 0; i < table.columns.size(); ++i)
                QVERIFY2(rs->fieldName(i).compare(table.columns[i].name, Qt::CaseInsensitive) == 0,
                         qPrintable(table.name + ": " + rs->fieldName(i)));
        }
    }

    void joinsReadPositionsAcrossTables()
    {
        TestDb t(true);
        auto a = CurrentDb().OpenRecordset(
            "select 合同.*,楼盘.*,户型.* from 合同,楼盘,户型 where 合同.Pct_ID = ? and 合同.Pct_houseID = 楼盘.hos_id and 楼盘.hos_hstid = 户型.Hst_ID", 1);
        QCOMPARE(a->fieldCount(), 25);
        QCOMPARE(a->RecordCount(), 1);
        QCOMPARE(a->fieldName(18).toLower(), QString("hos_price"));
        QCOMPARE(a->fieldName(20).toLower(), QString("hst_buildarea"));
        QCOMPARE(a->fieldName(22).toLower(), QString("hst_type"));
        QCOMPARE(a->text(18), QString("4430"));
        QCOMPARE(a->text(20), QString("89.9"));
        QCOMPARE(a->text(22), QString("二室二厅"));

        auto b = CurrentDb().OpenRecordset(
            "select 客户资料.* ,合同.* ,售楼人员.* from 客户资料, 合同,售楼人员 where 合同.Pct_ID = ? and 合同.pct_buyerid = 客户资料.Hon_ID and 合同.Pct_salesID = 售楼人员.Sal_ID", 1);
        QCOMPARE(b->fieldCount(), 38);
        QCOMPARE(b->text(1), QString("王建国"));
        QCOMPARE(b->text(30), QString("赵敏"));

        auto c = CurrentDb().OpenRecordset("select * from 合同,楼盘 where 合同.Pct_salesID = ? and 合同.Pct_houseID = 楼盘.hos_id",
                                           QString("S001"));
        QCOMPARE(c->fieldCount(), 19);
        QCOMPARE(c->fieldName(4).toLower(), QString("pct_price"));
        QCOMPARE(c->fieldName(17).toLower(), QString("hos_hstid"));
    }

    void wholeTableSelectListsRowsInKeyOrder()
    {
        TestDb t;
        for (const char* id : {"B2", "A10", "a1", "A2"})
            CurrentDb().ExeSql("insert into 户型 values (?, 1, 1, 'x', null, ?)", QString(id), QString(id));
        for (int id : {10, 2, 33, 1})
            CurrentDb().ExeSql("insert into 收费 (fee_ID, fee_houseID, Fee_date, fee_cabletv, fee_phone, fee_gas, fee_public, fee_other, fee_deposit) values (?, 'u', '2026-01-01', 0, 0, 0, 0, 0, 0)", id);
        for (int n : {3, 1, 2})
            CurrentDb().ExeSql("insert into 预计付款 values (7, '2026-01-01', ?, '否')", n);
        auto types = CurrentDb().OpenRecordset("select * from 户型");
        QStringList ids;
        for (types->MoveFirst(); !types->Eof(); types->MoveNext()) ids << types->text(0);
        QCOMPARE(ids, QStringList({"A10", "A2", "B2", "a1"}));
        auto fees = CurrentDb().OpenRecordset("select * from 收费");
        QList<qlonglong> nums;
        for (fees->MoveFirst(); !fees->Eof(); fees->MoveNext()) nums << fees->value(0).toLongLong();
        QCOMPARE(nums, QList<qlonglong>({1, 2, 10, 33}));
        fees->MoveLast();
        QCOMPARE(fees->value(0).toLongLong(), 33);     // "last contract + 1" relies on this
        auto plan = CurrentDb().OpenRecordset("select * from 预计付款");
        QStringList amounts;
        for (plan->MoveFirst(); !plan->Eof(); plan->MoveNext()) amounts << plan->text(2);
        QCOMPARE(amounts, QStringList({"3", "1", "2"}));
    }

    void valuesComeBackInTheirTextForms()
    {
        TestDb t;
        auto rs = CurrentDb().OpenRecordset("select * from 户型");
        rs->AddNew();
        rs->setValue(0, "A1");
        rs->setValue(1, 89.9f);
        rs->setValue(2, 70.3f);
        rs->setValue(3, "复    式");
        rs->setValue(5, "A1");
        rs->Update();
        auto fresh = CurrentDb().OpenRecordset("select Hst_ID, Hst_buildarea, Hst_buildarea - Hst_usearea as shared, Hst_memo from 户型");
        QCOMPARE(fresh->text(1), QString("89.9"));
        QVERIFY(fresh->isNull(3));
        QCOMPARE(fresh->text(3), QString());
        QCOMPARE(singleText(float(fresh->value(1).toDouble()) - float(70.3f)), QString("19.6"));
        QCOMPARE(doubleText(fresh->value(2).toDouble()), QString("19.5999984741211"));

        auto units = CurrentDb().OpenRecordset("select * from 楼盘");
        units->AddNew();
        units->setValue(0, "01010101");
        units->setValue(1, "A1");
        units->setValue(2, 3000.5);
        units->Update();
        auto customers = CurrentDb().OpenRecordset("select * from 客户资料");
        customers->AddNew();
        customers->setValue(0, "110");
        customers->setValue(1, "王");
        customers->setValue(2, "男");
        customers->setValue(6, QDate(2003, 8, 17));
        customers->Update();
        auto back = CurrentDb().OpenRecordset("select * from 楼盘");
        QCOMPARE(back->text(2), QString("3000.5"));
        auto c = CurrentDb().OpenRecordset("select * from 客户资料");
        QCOMPARE(c->text(6), QString("2003/8/17"));
        QCOMPARE(c->value(6).toDate(), QDate(2003, 8, 17));
        for (int col : {3, 4, 5, 7, 8, 9, 10, 11}) QVERIFY(c->isNull(col));
    }

    void updateAndDeleteTouchOnlyTheirRow()
    {
        TestDb t;
        // Two identical plan rows: changing one leaves the other.
        CurrentDb().ExeSql("insert into 预计付款 values (1, '2026-01-01', 100, '否')");
        CurrentDb().ExeSql("insert into 预计付款 values (1, '2026-01-01', 100, '否')");
        auto plan = CurrentDb().OpenRecordset("select * from 预计付款 where Add_pactid = ?", 1);
        plan->MoveFirst();
        plan->setValue(3, "是");
        plan->Update();
        QCOMPARE(plan->text(3), QString("是"));
        plan->MoveNext();
        plan->Delete();
        auto back = CurrentDb().OpenRecordset("select * from 预计付款");
        QCOMPARE(back->RecordCount(), 1);
        QCOMPARE(back->text(3), QString("是"));
    }

    void changingTheSecondOfTwoIdenticalRowsKeepsTheirOrder()
    {
        TestDb t;
        for (const char* paid : {"否", "否", "是"})
            CurrentDb().ExeSql("insert into 预计付款 values (1, '2026-01-01', 100, ?)", QString(paid));
        auto plan = CurrentDb().OpenRecordset("select * from 预计付款 where Add_pactid = ?", 1);
        plan->MoveFirst();
        plan->MoveNext();
        plan->setValue(3, "已付");
        plan->Update();
        auto back = CurrentDb().OpenRecordset("select * from 预计付款");
        QStringList flags;
        for (back->MoveFirst(); !back->Eof(); back->MoveNext()) flags << back->text(3);
        QCOMPARE(flags, QStringList({"否", "已付", "是"}));
    }

    void rowChangedOrRemovedMeanwhileIsNotOverwritten()
    {
        TestDb t(true);
        auto mine = CurrentDb().OpenRecordset("select * from 楼盘");
        auto other = t.otherWorkstation();
        other->ExeSql("update 楼盘 set hos_price = 9999 where hos_id = '01010101'");
        mine->MoveFirst();
        mine->setValue(2, 1.0);
        QVERIFY_THROWS_EXCEPTION(DbError, mine->Update());
        mine->CancelUpdate();
        auto check = CurrentDb().OpenRecordset("select hos_price from 楼盘 where hos_id = ?", QString("01010101"));
        QCOMPARE(check->text(0), QString("9999"));

        other->ExeSql("delete from 楼盘 where hos_id = '01010102'");
        mine->MoveNext();
        QCOMPARE(mine->text(0), QString("01010102"));
        QVERIFY_THROWS_EXCEPTION(DbError, mine->Delete());
        QCOMPARE(mine->RecordCount(), 48);
        // An untouched row still saves.
        mine->MoveNext();
        mine->setValue(2, 5000.25);
        mine->Update();
        auto saved = CurrentDb().OpenRecordset("select hos_price from 楼盘 where hos_id = ?", QString("01010201"));
        QCOMPARE(saved->text(0), QString("5000.25"));
    }

    void rowAddedThenChangedInTheSameRecordset()
    {
        TestDb t;
        auto rs = CurrentDb().OpenRecordset("select * from 户型");
        rs->AddNew();
        rs->setValue(0, "X");
        rs->setValue(1, 12.3f);
        rs->setValue(2, 10.1f);
        rs->setValue(3, "一室二厅");
        rs->setValue(5, "X");
        rs->Update();
        rs->setValue(3, "三室二厅");
        rs->Update();
        auto back = CurrentDb().OpenRecordset("select * from 户型");
        QCOMPARE(back->RecordCount(), 1);
        QCOMPARE(back->text(3), QString("三室二厅"));
        QCOMPARE(back->text(1), QString("12.3"));
    }

    void planRowsKeepAppendOrderAfterUpdates()
    {
        TestDb t;
        for (int n : {5, 3, 9, 1})
            CurrentDb().ExeSql("insert into 预计付款 values (?, '2026-01-01', ?, '否')", n == 9 ? 8 : 7, n);
        // Rows changed in place, through a recordset and by a statement, keep their places.
        auto plan = CurrentDb().OpenRecordset("select * from 预计付款 where Add_pactid = ?", 7);
        plan->MoveFirst();
        plan->setValue(3, "是");
        plan->Update();
        CurrentDb().ExeSql("update 预计付款 set Add_money = Add_money + 100 where Add_money = ?", 3.0);
        auto other = t.otherWorkstation();
        auto theirs = other->OpenRecordset("select * from 预计付款 where Add_pactid = ?", 7);
        theirs->MoveLast();
        theirs->setValue(2, 2.5);
        theirs->Update();
        auto all = CurrentDb().OpenRecordset("select * from 预计付款");
        QCOMPARE(all->fieldCount(), 4);
        QStringList seen;
        for (all->MoveFirst(); !all->Eof(); all->MoveNext())
            seen << all->text(0) + ":" + all->text(2) + ":" + all->text(3);
        QCOMPARE(seen, QStringList({"7:5:是", "7:103:否", "8:9:否", "7:2.5:否"}));
        auto one = CurrentDb().OpenRecordset("select * from 预计付款 where Add_pactid = ?", 7);
        QStringList amounts;
        for (one->MoveFirst(); !one->Eof(); one->MoveNext()) amounts << one->text(2);
        QCOMPARE(amounts, QStringList({"5", "103", "2.5"}));
        // A deleted row leaves the others in their order; a new row goes to the end.
        one->MoveFirst();
        one->MoveNext();
        one->Delete();
        one->AddNew();
        one->setValue(0, 7);
        one->setValue(1, QDate(2026, 2, 1));
        one->setValue(2, 4.0);
        one->setValue(3, "否");
        one->Update();
        auto back = CurrentDb().OpenRecordset("select * from 预计付款 where Add_pactid = ?", 7);
        amounts.clear();
        for (back->MoveFirst(); !back->Eof(); back->MoveNext()) amounts << back->text(2);
        QCOMPARE(amounts, QStringList({"5", "2.5", "4"}));
    }

    void valuesRoundTrip_data()
    {
        QTest::addColumn<QString>("column");
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<QString>("text");
        QTest::newRow("currency, four decimals") << "Pct_price" << QVariant(1234567.8912) << "1234567.8912";
        QTest::newRow("currency, large") << "Pct_price" << QVariant(98765432109.5) << "98765432109.5";
        QTest::newRow("currency, negative") << "Pct_cashdiscount" << QVariant(-0.0001) << "-0.0001";
        QTest::newRow("currency, null") << "Pct_parkprice" << QVariant() << "";
        QTest::newRow("single") << "Pct_discount" << QVariant(float(0.1f)) << "0.1";
        QTest::newRow("single, seven digits") << "Pct_discount" << QVariant(float(98.76543f)) << "98.76543";
        QTest::newRow("date") << "Pct_pactdate" << QVariant(QDate(2000, 2, 29)) << "2000/2/29";
        QTest::newRow("text, quote and semicolon") << "Pct_bank" << QVariant(QString("O'Neil;银行")) << "O'Neil;银行";
    }
    void valuesRoundTrip()
    {
        QFETCH(QString, column);
        QFETCH(QVariant, stored);
        QFETCH(QString, text);
        TestDb t;
        auto rs = CurrentDb().OpenRecordset("select * from 合同");
        rs->AddNew();
        const QVariantList base{5, "01010101", "110", "S001", 4430.0, QVariant(), 0.0, QVariant(), QVariant(),
                                QVariant(), QVariant(), "贷款", QVariant(), QDate(2026, 1, 2), QDate(2026, 1, 3)};
        for (int i = 0; i < base.size(); ++i)
            if (!base[i].isNull()) rs->setValue(i, base[i]);
        rs->setValue(column, stored);
        rs->Update();
        QCOMPARE(rs->text(column), text);
        auto other = t.otherWorkstation();
        auto back = other->OpenRecordset("select * from 合同 where Pct_ID = ?", 5);
        QCOMPARE(back->text(column), text);
        QCOMPARE(back->isNull(back->fieldIndex(column)), stored.isNull());
        // The stored row is found again by its original values (the next save is not refused).
        back->setValue("Pct_extra", "x");
        back->Update();
    }

    void writeTransactionsRunOneAtATime()
    {
        TestDb t;
        auto other = t.otherWorkstation();
        // The other workstation gives up quickly instead of the usual ten seconds.
        if (TestDb::engine() == TestDb::Engine::SQLite) other->ExeSql("PRAGMA busy_timeout = 300");
        else other->ExeSql("select set_config('lock_timeout', '300ms', false)");
        {
            Transaction mine(CurrentDb());
            CurrentDb().ExeSql("insert into 预计付款 values (1, '2026-01-01', 1, '否')");
            QElapsedTimer waited;
            waited.start();
            QVERIFY_THROWS_EXCEPTION(DbError, Transaction{*other});
            QVERIFY(waited.elapsed() >= 250);
            // Reading is not blocked, and sees nothing uncommitted.
            QCOMPARE(other->OpenRecordset("select * from 预计付款")->RecordCount(), 0);
            mine.commit();
        }
        // The refused attempt left no transaction open behind it.
        {
            Transaction theirs(*other);
            other->ExeSql("insert into 预计付款 values (2, '2026-01-01', 1, '否')");
            theirs.commit();
        }
        QCOMPARE(CurrentDb().OpenRecordset("select * from 预计付款")->RecordCount(), 2);
    }

    void copyToTheEngineAndBackKeepsEveryRow()
    {
        TempTarget source(TestDb::Engine::SQLite), middle(TestDb::engine()), back(TestDb::Engine::SQLite);
        {
            ConnectionSettings s = source.settings;
            s.createIfMissing = true;
            clsCurrentDb db(s);
            createDatabase(db, true);
            // A plan row changed in place and one added after it: their order must survive the trip.
            db.ExeSql("update 预计付款 set Add_paid = '是' where rowid = (select min(rowid) from 预计付款)");
            db.ExeSql("insert into 预计付款 values (1, '2027-12-31', 0.0001, '否')");
            db.ExeSql("delete from tblUser where UserName = 'admin'");   // numbers with a gap
        }
        QStringList original;
        {
            clsCurrentDb from(source.settings);
            original = dump(from);
            clsCurrentDb to(middle.open());
            const auto counts = copyDatabase(from, to);
            QCOMPARE(counts.size(), schemaTables().size());
            QCOMPARE(counts[4].first, QString("合同"));
            QVERIFY(counts[5].second > 0);
            QCOMPARE(dump(to), original);
            // The next login user gets a number after the copied ones.
            to.ExeSql("insert into tblUser (UserName, PassWord, UserLevel, userID) values ('new', 'x', 3, 3)");
            auto ids = to.OpenRecordset("select id from tblUser order by id");
            ids->MoveLast();
            QCOMPARE(ids->value(0).toLongLong(), 3);
            to.ExeSql("delete from tblUser where UserName = 'new'");
        }
        {
            clsCurrentDb from(middle.settings);
            clsCurrentDb to(back.open());
            copyDatabase(from, to);
            QCOMPARE(dump(to), original);
        }
    }

    void copyRefusesATargetHoldingRows()
    {
        TempTarget source(TestDb::Engine::SQLite);
        {
            ConnectionSettings s = source.settings;
            s.createIfMissing = true;
            clsCurrentDb db(s);
            createDatabase(db, true);
        }
        TestDb t;   // the nine tables and the first login user
        clsCurrentDb from(source.settings);
        try {
            copyDatabase(from, CurrentDb());
            QFAIL("copied into a database that holds rows");
        } catch (const DbError& e) {
            QVERIFY2(e.description().contains("tblUser") && e.description().contains("没有复制任何数据"),
                     qPrintable(e.description()));
        }
        QCOMPARE(CurrentDb().OpenRecordset("select * from 合同")->RecordCount(), 0);
        QCOMPARE(CurrentDb().OpenRecordset("select * from tblUser")->RecordCount(), 1);
    }

    void copyThatFailsLeavesTheServerUntouched()
    {
        if (TestDb::engine() == TestDb::Engine::SQLite) QSKIP("the file engine takes any value in any column");
        TempTarget source(TestDb::Engine::SQLite), target(TestDb::Engine::PostgreSQL);
        {
            ConnectionSettings s = source.settings;
            s.createIfMissing = true;
            clsCurrentDb db(s);
            createDatabase(db, true);
            // The file keeps a text where a date belongs; the server refuses it, late in the copy.
            db.ExeSql("insert into 预计付款 values (1, '明年', 1, '否')");
        }
        clsCurrentDb from(source.settings);
        clsCurrentDb to(target.open());
        QVERIFY_THROWS_EXCEPTION(DbError, copyDatabase(from, to));
        QCOMPARE(programTableCount(to), 0);
    }

    void connectionTargetsAreRead_data()
    {
        QTest::addColumn<QString>("target");
        QTest::addColumn<QString>("expected");   // engine|host|port|user|database|password|file
        QTest::newRow("url") << "postgresql://sales@db01:5433/quvela" << "pg|db01|5433|sales|quvela||";
        QTest::newRow("url, default port, password") << "postgres://sales:s3cret@db01/quvela" << "pg|db01|5432|sales|quvela|s3cret|";
        QTest::newRow("url, socket folder") << "postgresql://sales@/quvela?host=/run/pg&port=6000" << "pg|/run/pg|6000|sales|quvela||";
        QTest::newRow("keywords") << "host=/tmp/x port=54329 user=postgres dbname=postgres" << "pg|/tmp/x|54329|postgres|postgres||";
        QTest::newRow("keywords, quoted") << "dbname='销售 库' host=db01 password='a\\'b'" << "pg|db01|5432||销售 库|a'b|";
        QTest::newRow("file") << "/data/office/Data.mdb" << "sqlite||5432||||/data/office/Data.mdb";
        QTest::newRow("file named like a keyword") << "hosts/Data.mdb" << "sqlite||5432||||hosts/Data.mdb";
    }
    void connectionTargetsAreRead()
    {
        QFETCH(QString, target);
        QFETCH(QString, expected);
        const ConnectionSettings s = connectionSettingsFor(target);
        const QString got = QStringList{s.engine == TestDb::Engine::PostgreSQL ? "pg" : "sqlite", s.pgHost,
                                        QString::number(s.pgPort), s.pgUser, s.pgDatabase, s.pgPassword, s.sqlitePath}
                                .join('|');
        QCOMPARE(got, expected);
        QVERIFY(!describeTarget(s).contains("s3cret"));
    }

    void serverConnectionFailureKeepsTheServerSettings()
    {
        QTemporaryDir dir;
        setAppFolderForTests(dir.path());
        WriteIni("DataBaseEngine", "PostgreSQL");
        WriteIni("PgHost", dir.path());      // a socket folder where no server listens
        WriteIni("PgPort", "5999");
        WriteIni("PgDatabase", "quvela");
        WriteIni("PgUser", "sales");
        WriteIni("SqlServer", "db01");
        ScriptedPrompt p;
        QVERIFY_THROWS_EXCEPTION(ProgramEnded, CurrentDb());
        QCOMPARE(p.shown().size(), 1);
        QVERIFY2(p.shown()[0].text.contains("无法连接数据库服务器"), qPrintable(p.shown()[0].text));
        // A server is often only restarting: the message offers 重试; anything else is 退出.
        QCOMPARE(p.shown()[0].flags, int(vbRetryExit | vbCritical));
        QVERIFY(!p.shown()[0].title.has_value());
        IniFile ini(IniPath(), "UserDefault");
        for (const char* key : {"SqlUser", "SqlPSW", "SqlServer"}) QCOMPARE(ini.value(key), QString());
        QCOMPARE(ini.value("PgHost"), dir.path());
        QCOMPARE(ini.value("PgPort"), QString("5999"));
        QCOMPARE(ini.value("PgDatabase"), QString("quvela"));
        QCOMPARE(ini.value("PgUser"), QString("sales"));
        QVERIFY(!QFileInfo::exists(dir.path() + "/Data.mdb"));
        QVERIFY(QFileInfo(dir.path() + "/Attachment").isDir());
        setAppFolderForTests(QString());
    }

    void keysAreEnforced()
    {
        TestDb t(true);
        QVERIFY_THROWS_EXCEPTION(DbError, CurrentDb().ExeSql("insert into 合同 (Pct_ID, Pct_houseID, pct_buyerid, Pct_salesID, Pct_price, Pct_cashdiscount, Pct_paymode, Pct_presigndate, Pct_pactdate) values (1, 'x', 'y', 'z', 1, 0, 'm', '2026-01-01', '2026-01-01')"));
    }

    void transactionRollsBackUnlessCommitted()
    {
        TestDb t;
        {
            Transaction tx(CurrentDb());
            CurrentDb().ExeSql("insert into 预计付款 values (1, '2026-01-01', 1, '否')");
            auto inside = CurrentDb().OpenRecordset("select * from 预计付款");
            QCOMPARE(inside->RecordCount(), 1);
        }
        QCOMPARE(CurrentDb().OpenRecordset("select * from 预计付款")->RecordCount(), 0);
        {
            Transaction tx(CurrentDb());
            CurrentDb().ExeSql("insert into 预计付款 values (1, '2026-01-01', 1, '否')");
            tx.commit();
        }
        auto other = t.otherWorkstation();
        QCOMPARE(other->OpenRecordset("select * from 预计付款")->RecordCount(), 1);
    }

    void firstUserHasHashedDefaultPassword()
    {
        TestDb t;
        auto rs = CurrentDb().OpenRecordset("select * from tblUser where UserName = ?", QString("admin"));
        QCOMPARE(rs->RecordCount(), 1);
        QCOMPARE(rs->text("UserLevel"), QString("1"));
        const QString stored = rs->text("PassWord");
        QVERIFY(stored != defaultLoginPassword());
        QVERIFY(verifyPassword(stored, "pelix"));
        QVERIFY(!verifyPassword(stored, "Pelix"));
        QVERIFY(!verifyPassword(QString(), "pelix"));
        QVERIFY(!verifyPassword("pelix", "pelix"));   // a clear-text value is not a hash
    }

    void connectionFailureShowsDescriptionAndEmptiesKeys_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("expected");
        QTest::newRow("text file") << QByteArray("this is not a database, just text\n").repeated(200) << "不是本程序的数据库";
        QByteArray jet(4096, '\0');
        jet.replace(4, 15, "Standard Jet DB");
        QTest::newRow("old access file") << jet << "不是本程序的数据库";
    }
    void connectionFailureShowsDescriptionAndEmptiesKeys()
    {
        QFETCH(QByteArray, content);
        QFETCH(QString, expected);
        QTemporaryDir dir;
        setAppFolderForTests(dir.path());
        {
            QFile f(dir.path() + "/Data.mdb");
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(content);
        }
        WriteIni("SqlServer", "db01");
        ScriptedPrompt p;
        QVERIFY_THROWS_EXCEPTION(ProgramEnded, CurrentDb());
        QCOMPARE(p.shown().size(), 1);
        QVERIFY2(p.shown()[0].text.contains(expected), qPrintable(p.shown()[0].text));
        QCOMPARE(p.shown()[0].flags, 0);
        QVERIFY(!p.shown()[0].title.has_value());
        IniFile ini(IniPath(), "UserDefault");
        for (const char* key : {"SqlUser", "SqlPSW", "SqlServer"}) {
            QVERIFY(ini.contains(key));
            QCOMPARE(ini.value(key), QString());
        }
        QVERIFY(!CurrentDbExists());
        setAppFolderForTests(QString());
    }
};

QTEST_MAIN(TestDatabase)
#include "test_database.moc"
