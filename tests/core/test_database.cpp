// The database session, the recordset and the schema.
#include "core/appservices.h"
#include "core/db/createdb.h"
#include "core/db/currentdb.h"
#include "core/dberror.h"
#include "core/inifile.h"
#include "core/password.h"
#include "model/schema.h"
#include "support/scriptedprompt.h"
#include "support/testdb.h"
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

using namespace qv;
using qv::test::ProgramEnded;
using qv::test::ScriptedPrompt;
using qv::test::TestDb;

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
        auto rs = CurrentDb().OpenRecordset("  select 'a;b' as v, ? as w;  ", 1, 3, QString("c;d"));
        QCOMPARE(rs->text(0), QString("ab"));
        QCOMPARE(rs->text(1), QString("c;d"));
        // ExeSql keeps the text as it is: a ";" inside a literal is stored.
        CurrentDb().ExeSql("insert into 楼盘 values ('0101;101', 'A1', 1)");
        auto back = CurrentDb().OpenRecordset("select * from 楼盘", 1, 3);
        QCOMPARE(back->text(0), QString("0101;101"));
    }

    void tablesHaveTheirColumnsInOrder()
    {
        TestDb t;
        for (const TableDef& table : schemaTables()) {
            auto rs = CurrentDb().OpenRecordset("select * from " + table.name, 1, 3);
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
            "select 合同.*,楼盘.*,户型.* from 合同,楼盘,户型 where 合同.Pct_ID = ? and 合同.Pct_houseID = 楼盘.hos_id and 楼盘.hos_hstid = 户型.Hst_ID",
            1, 3, 1);
        QCOMPARE(a->fieldCount(), 25);
        QCOMPARE(a->RecordCount(), 1);
        QCOMPARE(a->fieldName(18).toLower(), QString("hos_price"));
        QCOMPARE(a->fieldName(20).toLower(), QString("hst_buildarea"));
        QCOMPARE(a->fieldName(22).toLower(), QString("hst_type"));
        QCOMPARE(a->text(18), QString("4430"));
        QCOMPARE(a->text(20), QString("89.9"));
        QCOMPARE(a->text(22), QString("二室二厅"));

        auto b = CurrentDb().OpenRecordset(
            "select 客户资料.* ,合同.* ,售楼人员.* from 客户资料, 合同,售楼人员 where 合同.Pct_ID = ? and 合同.pct_buyerid = 客户资料.Hon_ID and 合同.Pct_salesID = 售楼人员.Sal_ID",
            1, 3, 1);
        QCOMPARE(b->fieldCount(), 38);
        QCOMPARE(b->text(1), QString("王建国"));
        QCOMPARE(b->text(30), QString("赵敏"));

        auto c = CurrentDb().OpenRecordset("select * from 合同,楼盘 where 合同.Pct_salesID = ? and 合同.Pct_houseID = 楼盘.hos_id", 1, 3,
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
        auto types = CurrentDb().OpenRecordset("select * from 户型", 1, 3);
        QStringList ids;
        for (types->MoveFirst(); !types->Eof(); types->MoveNext()) ids << types->text(0);
        QCOMPARE(ids, QStringList({"A10", "A2", "B2", "a1"}));
        auto fees = CurrentDb().OpenRecordset("select * from 收费", 1, 3);
        QList<qlonglong> nums;
        for (fees->MoveFirst(); !fees->Eof(); fees->MoveNext()) nums << fees->value(0).toLongLong();
        QCOMPARE(nums, QList<qlonglong>({1, 2, 10, 33}));
        fees->MoveLast();
        QCOMPARE(fees->value(0).toLongLong(), 33);     // "last contract + 1" relies on this
        auto plan = CurrentDb().OpenRecordset("select * from 预计付款", 1, 3);
        QStringList amounts;
        for (plan->MoveFirst(); !plan->Eof(); plan->MoveNext()) amounts << plan->text(2);
        QCOMPARE(amounts, QStringList({"3", "1", "2"}));
    }

    void valuesComeBackInTheirTextForms()
    {
        TestDb t;
        auto rs = CurrentDb().OpenRecordset("select * from 户型", 1, 3);
        rs->AddNew();
        rs->setValue(0, "A1");
        rs->setValue(1, 89.9f);
        rs->setValue(2, 70.3f);
        rs->setValue(3, "复    式");
        rs->setValue(5, "A1");
        rs->Update();
        auto fresh = CurrentDb().OpenRecordset("select Hst_ID, Hst_buildarea, Hst_buildarea - Hst_usearea as shared, Hst_memo from 户型", 1, 3);
        QCOMPARE(fresh->text(1), QString("89.9"));
        QVERIFY(fresh->isNull(3));
        QCOMPARE(fresh->text(3), QString());
        QCOMPARE(singleText(float(fresh->value(1).toDouble()) - float(70.3f)), QString("19.6"));
        QCOMPARE(doubleText(fresh->value(2).toDouble()), QString("19.5999984741211"));

        auto units = CurrentDb().OpenRecordset("select * from 楼盘", 1, 3);
        units->AddNew();
        units->setValue(0, "01010101");
        units->setValue(1, "A1");
        units->setValue(2, 3000.5);
        units->Update();
        auto customers = CurrentDb().OpenRecordset("select * from 客户资料", 1, 3);
        customers->AddNew();
        customers->setValue(0, "110");
        customers->setValue(1, "王");
        customers->setValue(2, "男");
        customers->setValue(6, QDate(2003, 8, 17));
        customers->Update();
        auto back = CurrentDb().OpenRecordset("select * from 楼盘", 1, 3);
        QCOMPARE(back->text(2), QString("3000.5"));
        auto c = CurrentDb().OpenRecordset("select * from 客户资料", 1, 3);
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
        auto plan = CurrentDb().OpenRecordset("select * from 预计付款 where Add_pactid = ?", 1, 3, 1);
        plan->MoveFirst();
        plan->setValue(3, "是");
        plan->Update();
        QCOMPARE(plan->text(3), QString("是"));
        plan->MoveNext();
        plan->Delete();
        auto back = CurrentDb().OpenRecordset("select * from 预计付款", 1, 3);
        QCOMPARE(back->RecordCount(), 1);
        QCOMPARE(back->text(3), QString("是"));
    }

    void rowChangedOrRemovedMeanwhileIsNotOverwritten()
    {
        TestDb t(true);
        auto mine = CurrentDb().OpenRecordset("select * from 楼盘", 1, 3);
        auto other = t.otherWorkstation();
        other->ExeSql("update 楼盘 set hos_price = 9999 where hos_id = '01010101'");
        mine->MoveFirst();
        mine->setValue(2, 1.0);
        QVERIFY_THROWS_EXCEPTION(DbError, mine->Update());
        mine->CancelUpdate();
        auto check = CurrentDb().OpenRecordset("select hos_price from 楼盘 where hos_id = ?", 1, 3, QString("01010101"));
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
        auto saved = CurrentDb().OpenRecordset("select hos_price from 楼盘 where hos_id = ?", 1, 3, QString("01010201"));
        QCOMPARE(saved->text(0), QString("5000.25"));
    }

    void rowAddedThenChangedInTheSameRecordset()
    {
        TestDb t;
        auto rs = CurrentDb().OpenRecordset("select * from 户型", 1, 3);
        rs->AddNew();
        rs->setValue(0, "X");
        rs->setValue(1, 12.3f);
        rs->setValue(2, 10.1f);
        rs->setValue(3, "一室二厅");
        rs->setValue(5, "X");
        rs->Update();
        rs->setValue(3, "三室二厅");
        rs->Update();
        auto back = CurrentDb().OpenRecordset("select * from 户型", 1, 3);
        QCOMPARE(back->RecordCount(), 1);
        QCOMPARE(back->text(3), QString("三室二厅"));
        QCOMPARE(back->text(1), QString("12.3"));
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
            auto inside = CurrentDb().OpenRecordset("select * from 预计付款", 1, 3);
            QCOMPARE(inside->RecordCount(), 1);
        }
        QCOMPARE(CurrentDb().OpenRecordset("select * from 预计付款", 1, 3)->RecordCount(), 0);
        {
            Transaction tx(CurrentDb());
            CurrentDb().ExeSql("insert into 预计付款 values (1, '2026-01-01', 1, '否')");
            tx.commit();
        }
        auto other = t.otherWorkstation();
        QCOMPARE(other->OpenRecordset("select * from 预计付款", 1, 3)->RecordCount(), 1);
    }

    void firstUserHasHashedDefaultPassword()
    {
        TestDb t;
        auto rs = CurrentDb().OpenRecordset("select * from tblUser where UserName = ?", 1, 3, QString("admin"));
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
