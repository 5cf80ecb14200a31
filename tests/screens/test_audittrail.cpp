// The audit trail: each change made through a screen leaves one record naming the user, the
// workstation, the screen, the table, the row and the changed fields; a change that rolls back
// leaves none; a password is never written, only that it changed. The 操作日志 screen lists the
// records by day, user, table and key.
#include "registrationfixture.h"
#include "controls/usrtext.h"
#include "core/db/audit.h"
#include "core/flexgrid.h"
#include "core/db/password.h"
#include "core/db/session.h"
#include "app/startup/loginwindow.h"
#include "model/schema.h"
#include "screens/admin/auditlogquery.h"
#include "screens/admin/useradministration.h"
#include "screens/payment/feeregistration.h"
#include "screens/payment/collectionregistration.h"
#include "screens/property/unitregistration.h"
#include "screens/property/unittyperegistration.h"
#include "screens/sales/contractregistration.h"
#include "support/scriptedprompt.h"
#include "support/testdb.h"
#include <QDateEdit>
#include <QLabel>
#include <QSysInfo>
#include <QTreeWidget>

using namespace qv;
using namespace qv::test;

namespace {

// Buyer identity number typed into every contract these tests sign.
const QString kBuyer = QStringLiteral("110108197600001075");
// The expected change lines "hos_price: 4430.5 -> …" and "Pct_price: (空) -> 4430.5" depend on this
// unit's asking price.
const QString kUnsold = QStringLiteral("01010102");   // unit type A2, asking price 4430.5

// One audit record as text; changes holds log_changes split on newlines, one changed field per
// line, and is empty when the column is null.
struct AuditRow {
    QString user, host, screen, table, key, action;
    QStringList changes;
};

// Reads every record ordered by log_id; the tests take the last element as the record the
// operation just wrote.
QVector<AuditRow> auditRows()
{
    auto rs = CurrentDb().OpenRecordset(
        "select log_user, log_host, log_screen, log_table, log_key, log_action, log_changes from " + kAuditTable +
            " order by log_id");
    QVector<AuditRow> out;
    for (rs->MoveFirst(); !rs->Eof(); rs->MoveNext())
        out.push_back({rs->text(0), rs->text(1), rs->text(2), rs->text(3), rs->text(4), rs->text(5),
                       rs->isNull(6) ? QStringList() : rs->text(6).split('\n')});
    return out;
}

// Counts by reading every record through the current connection, so records written inside a
// still-open transaction are counted too.
int auditCount() { return int(auditRows().size()); }

// Each value names one operation that run drives through its screen; it is used as a test-data
// column, hence the metatype declaration below.
enum class Op {
    UnitTypeAdded, UnitPriceChanged, UnitTypeDeleted, ContractSigned, ContractAmended, ContractVoided,
    FeeSaved, CollectionSaved, UserAdded, PasswordChanged, UserDeleted, LoggedIn, LoginFailed,
};

// Fills a new contract for the given unit with one payment-plan row and saves it; the success
// prompt is registered before the second click on cmdadd because it appears during that click.
void signOn(ContractRegistration& f, const QString& unit, ScriptedPrompt& p)
{
    // The first click opens a new contract; the second click below saves it.
    QTest::mouseClick(f.cmdadd, Qt::LeftButton);   // 新合同
    f.combolounum->setEditText(unit);
    f.combobuyerid->setEditText(kBuyer);
    f.combosaleid->setEditText("S003");
    f.combofukuan->setEditText("分期付款");
    f.gridhetong->setTextMatrix(1, 0, "2026/10/11");
    f.gridhetong->setTextMatrix(1, 1, "100000.25");
    f.gridhetong->setRow(2);
    p.expectMessage("签订成功！", vbExclamation, QString());
    QTest::mouseClick(f.cmdadd, Qt::LeftButton);
}

void pick(ContractRegistration& f, const QString& number)
{
    // A failing QVERIFY returns only from this helper, so the calling operation carries on and the
    // failure shows in the results.
    const int at = f.combofind->findText(number);
    QVERIFY(at >= 0);
    f.combofind->setCurrentIndex(at);
    // setCurrentIndex alone does not emit activated, which Qt emits only for user choices, so the
    // signal is emitted here to load the contract.
    emit f.combofind->activated(at);
}

void selectUser(UserAdministration* w, const QString& name)
{
    // Matches the user name exactly in column 0; the item is both made current and selected, so
    // the screen finds it whichever it reads.
    const auto items = w->dg->findItems(name, Qt::MatchExactly, 0);
    QVERIFY(!items.isEmpty());
    w->dg->setCurrentItem(items.first());
    items.first()->setSelected(true);
}

// Runs one operation through its screen, answering its prompts.
void run(Op op, ScriptedPrompt& p)
{
    // Each case builds its screen on the stack, where it is destroyed at break, except the user
    // screens, which are created with new and closed; every expected prompt is registered before
    // the click that raises it.
    switch (op) {
    case Op::UnitTypeAdded: {
        UnitTypeRegistration s;
        showScreen(&s);
        press(&s, "cmdadd");
        type(&s, "txthuxingnum", "Z9");
        type(&s, "txtjianzhumianji", "88.5");
        type(&s, "txttaomianji", "70");
        choose(s.Combo1, 1);
        p.expectMessage("添加成功！", vbExclamation, QString("OK"));
        press(&s, "cmdadd");
        break;
    }
    case Op::UnitPriceChanged: {
        UnitRegistration s;
        showScreen(&s);
        int row = 1;
        while (row < s.gridloupan->Rows() && s.gridloupan->TextMatrix(row, 0) != kUnsold) ++row;
        clickGrid(s.gridloupan, row);
        type(&s, "txtprice", "4999.75");
        p.expectMessage("修改成功！", vbExclamation, QString("OK"));
        press(&s, "cmdmodify");
        break;
    }
    case Op::UnitTypeDeleted: {
        // A spare unit type Z8 is inserted first, and the grid's last row is clicked as the one
        // expected to hold it.
        CurrentDb().ExeSql("insert into 户型 values ('Z8', 50, 40, '一室二厅', null, '')");
        UnitTypeRegistration s;
        showScreen(&s);
        clickGrid(s.gridhuxing, s.gridhuxing->Rows() - 1);
        // The confirmation is answered Yes, after which the success message is expected.
        p.expectMessage("确定要删除吗？", vbYesNo, QString(""), vbYes);
        p.expectMessage("删除成功！", vbExclamation, QString("OK"));
        press(&s, "cmddel");
        break;
    }
    case Op::ContractSigned: {
        ContractRegistration f;
        signOn(f, kUnsold, p);
        break;
    }
    case Op::ContractAmended: {
        ContractRegistration f;
        // Contract 2 is expected to carry salesperson S002, which the amendment replaces with
        // S001.
        pick(f, "2");
        f.combosaleid->setEditText("S001");
        p.expectMessage("修改成功！", vbExclamation, QString());
        QTest::mouseClick(f.cmdmodify, Qt::LeftButton);
        break;
    }
    case Op::ContractVoided: {
        ContractRegistration f;
        pick(f, "3");
        p.expectMessage("确定要作废吗？", vbYesNo, QString(), vbYes);
        p.expectMessage("删除成功！", vbExclamation, QString());
        QTest::mouseClick(f.cmddel, Qt::LeftButton);
        break;
    }
    case Op::FeeSaved: {
        FeeRegistration f;
        // Box 0 takes the unit and box 1 a 15-digit amount with four decimals, which the file
        // engine still holds exactly.
        f.txtmoney[0]->setText(kUnsold);
        f.txtmoney[1]->setText("12345678901.2345");
        p.expectMessage("保存成功！", vbExclamation, QString(""));
        f.cmdsave->click();
        break;
    }
    case Op::CollectionSaved: {
        CollectionRegistration f;
        f.txtloupannum->setText("01010101");
        f.txtprice->setText("5000.5");
        p.expectMessage("保存成功！", vbExclamation, QString(""));
        f.cmdsave->click();
        break;
    }
    case Op::UserAdded: {
        auto* w = new UserAdministration;
        w->UsrUserName->setText("wang");
        w->txtPws1[0]->setText("s3cret");
        w->txtPws1[1]->setText("s3cret");
        w->ComUserLevel->setCurrentIndex(w->ComUserLevel->findText("管理员"));
        QTest::mouseClick(w->IsBAddUser, Qt::LeftButton);
        w->close();
        break;
    }
    case Op::PasswordChanged: {
        // User wang is stored with a hashed password so the screen can check the old password
        // before accepting the new one.
        CurrentDb().ExeSql("insert into tblUser (UserName, PassWord, UserLevel, userID) values (?, ?, ?, ?)",
                           QVariantList{"wang", hashPassword("s3cret"), 2, 2});
        auto* w = new UserAdministration;
        selectUser(w, "wang");
        p.expectInput("请输入wang的原始密码?", QString("s3cret"));
        p.expectInput("请输入wang的新密码!", QString("n3w-secret"));
        p.expectMessage("密码修改成功!", 0, std::nullopt);
        QTest::mouseClick(w->isBEditCode, Qt::LeftButton);
        w->close();
        break;
    }
    case Op::UserDeleted: {
        CurrentDb().ExeSql("insert into tblUser (UserName, PassWord, UserLevel, userID) values (?, ?, ?, ?)",
                           QVariantList{"wang", hashPassword("s3cret"), 2, 2});
        auto* w = new UserAdministration;
        selectUser(w, "wang");
        // The confirmation is shown with button code 33 and the edition title, and is answered OK.
        p.expectMessage("您确认要删除 用户:wang的相关信息?", 33, "Tavrin-" + EditionLabel(), vbOK);
        QTest::mouseClick(w->IsBDel, Qt::LeftButton);
        w->close();
        break;
    }
    case Op::LoggedIn:
    case Op::LoginFailed: {
        LoginWindow login;
        login.txtUser->setText("admin");
        // A wrong password must show the failure message with 9 chances left and still leave a
        // 登录失败 record.
        login.txtPws->setText(op == Op::LoggedIn ? defaultLoginPassword() : QString("wrong"));
        if (op == Op::LoginFailed)
            p.expectMessage("您输入的用户或密码不正确,请重新输入!\r\n还有9机会!", vbInformation, "Tavrin-" + EditionLabel());
        login.IsBOK_Click();
        break;
    }
    }
}

}  // namespace

// The main window a successful login opens needs the program's table of screens; none is opened here.
Q_DECLARE_METATYPE(Op)

class TestAuditTrail : public QObject {
    Q_OBJECT

private slots:
    // Runs before each test function, so every operation starts as admin and no login carries over
    // from an earlier test.
    void init()
    {
        CurrentUserName = "admin";
        LoginSucceeded = false;
    }
    // Closes every top-level window left open, such as the user screens created with new, and
    // processes the events so none remains for the next test.
    void cleanup()
    {
        for (QWidget* w : QApplication::topLevelWidgets()) w->close();
        QApplication::processEvents();
    }

    void operationLeavesItsRecord_data()
    {
        QTest::addColumn<Op>("op");
        QTest::addColumn<QString>("screen");
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("action");
        // Each listed line must appear in the record, in this order, with other lines allowed
        // around and between them.
        QTest::addColumn<QStringList>("lines");   // among the changes, in this order
        QTest::addColumn<QString>("user");

        QTest::newRow("unit type added") << Op::UnitTypeAdded << "户型登记" << "户型" << "Z9" << "新增"
                                         << QStringList{"Hst_ID: (空) -> Z9", "Hst_buildarea: (空) -> 88.5"} << "admin";
        QTest::newRow("unit price changed") << Op::UnitPriceChanged << "楼盘登记" << "楼盘" << kUnsold << "修改"
                                            << QStringList{"hos_price: 4430.5 -> 4999.75"} << "admin";
        QTest::newRow("unit type deleted") << Op::UnitTypeDeleted << "户型登记" << "户型" << "Z8" << "删除"
                                           << QStringList{"Hst_ID: Z8 -> (空)"} << "admin";
        QTest::newRow("contract signed")
            << Op::ContractSigned << "售楼合同登记" << "合同" << "5" << "签订合同"
            << QStringList{"Pct_houseID: (空) -> " + kUnsold, "Pct_price: (空) -> 4430.5",
                           "付款计划第1行 Add_money: (空) -> 100000.25"}
            << "admin";
        QTest::newRow("contract amended") << Op::ContractAmended << "售楼合同登记" << "合同" << "2" << "修改合同"
                                          << QStringList{"Pct_salesID: S002 -> S001"} << "admin";
        QTest::newRow("contract voided") << Op::ContractVoided << "售楼合同登记" << "合同" << "3" << "作废合同"
                                         << QStringList{"Pct_ID: 3 -> (空)"} << "admin";
        QTest::newRow("fee receipt saved") << Op::FeeSaved << "收费登记" << "收费" << "4" << "新增"
                                           << QStringList{"fee_cabletv: (空) -> 12345678901.2345"} << "admin";
        // The key is left empty here, so the test checks only that the record has one.
        QTest::newRow("collection saved") << Op::CollectionSaved << "收款管理" << "收款登记" << "" << "新增"
                                          << QStringList{"icm_money: (空) -> 5000.5"} << "admin";
        QTest::newRow("user added") << Op::UserAdded << "系统用户设置" << "tblUser" << "wang" << "新增"
                                    << QStringList{"UserName: (空) -> wang", "PassWord: 密码已修改"} << "admin";
        QTest::newRow("password changed") << Op::PasswordChanged << "系统用户设置" << "tblUser" << "wang" << "修改"
                                          << QStringList{"PassWord: 密码已修改"} << "admin";
        QTest::newRow("user deleted") << Op::UserDeleted << "系统用户设置" << "tblUser" << "wang" << "删除"
                                      << QStringList{} << "admin";
        // A login touches no table, so neither table nor key is checked.
        QTest::newRow("login") << Op::LoggedIn << "登录" << "" << "" << "登录" << QStringList{} << "admin";
        QTest::newRow("failed login") << Op::LoginFailed << "登录" << "" << "" << "登录失败" << QStringList{}
                                      << "admin";
    }

    void operationLeavesItsRecord()
    {
        QFETCH(Op, op);
        QFETCH(QString, screen);
        QFETCH(QString, table);
        QFETCH(QString, key);
        QFETCH(QString, action);
        QFETCH(QStringList, lines);
        QFETCH(QString, user);
        TestDb db(true);
        const int before = auditCount();
        {
            ScriptedPrompt p;
            run(op, p);
            QV_VERIFY_PROMPTS(p);
        }
        const QVector<AuditRow> rows = auditRows();
        // One record per operation even when it writes several rows, as a contract writes its plan
        // rows.
        QCOMPARE(rows.size(), before + 1);   // one record per operation, whatever rows it wrote
        const AuditRow& r = rows.last();
        QCOMPARE(r.action, action);
        QCOMPARE(r.screen, screen);
        QCOMPARE(r.table, table);
        // An empty key with an empty table, as for a login, skips the key check altogether.
        if (!key.isEmpty()) QCOMPARE(r.key, key);
        else if (!table.isEmpty()) QVERIFY(!r.key.isEmpty());
        QCOMPARE(r.user, user);
        QCOMPARE(r.host, QSysInfo::machineHostName());
        // Ordered search: each line is looked for after the previous match, e.g. Hst_ID found at
        // index 0 means Hst_buildarea must be found at 1 or later; indexOf's -1 for a missing line
        // fails found > at.
        int at = -1;
        for (const QString& line : lines) {
            const int found = int(r.changes.indexOf(line, at + 1));
            QVERIFY2(found > at, qPrintable("missing or out of order: " + line + "\nin: " + r.changes.join(" | ")));
            at = found;
        }
        // No password, clear or hashed, ever reaches the trail.
        for (const QString& c : r.changes) {
            // "$argon2" is the start of an encoded argon2 hash, so this catches a stored hash as
            // well as either password typed in clear.
            QVERIFY2(!c.contains("s3cret") && !c.contains("n3w-secret") && !c.contains("$argon2"), qPrintable(c));
        }
    }

    // A change that does not land leaves no record: the record is part of the change's transaction.
    void nothingRecordedWhenTheChangeRollsBack()
    {
        TestDb db(true);
        const int before = auditCount();
        {
            // A contract whose second plan row is no date: the contract, its first plan row and the
            // record all roll back.
            ScriptedPrompt p;
            ContractRegistration f;
            QTest::mouseClick(f.cmdadd, Qt::LeftButton);
            f.combolounum->setEditText(kUnsold);
            f.combobuyerid->setEditText(kBuyer);
            f.combosaleid->setEditText("S003");
            f.gridhetong->setTextMatrix(1, 0, "2026/10/11");
            f.gridhetong->setTextMatrix(1, 1, "1");
            f.gridhetong->setTextMatrix(2, 0, "someday");
            f.gridhetong->setTextMatrix(2, 1, "2");
            f.gridhetong->setRow(3);
            // The save stops at row 2's invalid date after the contract and row 1 have been
            // written, so both must roll back with the record.
            p.expectMessage("第 2 行的预计付款日期“someday”不是有效的日期（类型不匹配）。", vbOKOnly, std::nullopt);
            QTest::mouseClick(f.cmdadd, Qt::LeftButton);
            QV_VERIFY_PROMPTS(p);
        }
        QCOMPARE(auditCount(), before);
        // The unit has no contract, confirming that the rows written before the failure were
        // undone.
        QCOMPARE(CurrentDb().OpenRecordset("select * from 合同 where Pct_houseID = ?", kUnsold)->RecordCount(), 0);

        // A single-row save inside a transaction that is abandoned.
        {
            // The transaction is destroyed without a commit at the closing brace, which abandons
            // it.
            Transaction t(CurrentDb());
            auto rs = CurrentDb().OpenRecordset("select * from 楼盘 where hos_id = ?", kUnsold);
            rs->setValue(2, QVariant::fromValue(*Currency::parse("1")));
            rs->Update();
            // The record is visible inside the open transaction on the same connection.
            QCOMPARE(auditCount(), before + 1);   // written, not yet committed
        }
        QCOMPARE(auditCount(), before);

        // A save that fails (the row changed meanwhile) leaves neither the change nor a record.
        auto rs = CurrentDb().OpenRecordset("select * from 楼盘 where hos_id = ?", kUnsold);
        // The price is changed behind the open recordset, so its Update no longer matches the
        // values it read and throws.
        CurrentDb().ExeSql("update 楼盘 set hos_price = 1 where hos_id = ?", kUnsold);
        rs->setValue(2, QVariant::fromValue(*Currency::parse("2")));
        QVERIFY_THROWS_EXCEPTION(std::exception, rs->Update());
        QCOMPARE(auditCount(), before);
    }

    // Work done before anyone logged in (a command-line mode, a test fixture) is saved and recorded.
    void changeWithoutLoginRecordedAsSuch()
    {
        TestDb db(true);
        // With no user name the record is written under kNoUser; the change line shows 5000 with
        // no decimals.
        CurrentUserName.clear();
        auto rs = CurrentDb().OpenRecordset("select * from 楼盘 where hos_id = ?", kUnsold);
        rs->setValue(2, QVariant::fromValue(*Currency::parse("5000")));
        rs->Update();
        const AuditRow r = auditRows().last();
        QCOMPARE(r.user, kNoUser);
        QCOMPARE(r.changes, QStringList{"hos_price: 4430.5 -> 5000"});
    }

    // The screen: today's records on opening; each criterion narrows the list; a blank one does not.
    void screenFiltersByDayUserTableAndKey()
    {
        TestDb db(true);
        const QString today = QDate::currentDate().toString(Qt::ISODate);
        const QString yesterday = QDate::currentDate().addDays(-1).toString(Qt::ISODate);
        // Inserts records directly with host ws1 and two change lines separated by a newline.
        auto add = [](const QString& time, const QString& user, const QString& table, const QString& key,
                      const QString& action) {
            CurrentDb().ExeSql("insert into " + kAuditTable +
                                   " (log_time, log_user, log_host, log_screen, log_table, log_key, log_action, log_changes)"
                                   " values (?, ?, 'ws1', '楼盘登记', ?, ?, ?, ?)",
                               QVariantList{time, user, table, key, action, "hos_price: 1 -> 2\nhos_hstid: A1 -> A2"});
        };
        // The four times test the day bounds: yesterday 23:59:59 falls outside today, while
        // today's 00:00:00 and 23:59:59 both fall inside.
        add(yesterday + " 23:59:59", "admin", "楼盘", "01010101", "修改");
        add(today + " 00:00:00", "admin", "楼盘", "01010101", "修改");
        add(today + " 09:30:00", "wang", "合同", "1024", "作废合同");
        add(today + " 23:59:59", "wang", "楼盘", "01010102", "修改");

        ScriptedPrompt p;
        p.setToday(QDate::currentDate());
        AuditLogQuery s;
        // Starts at row 1, after the header row, and pairs column 1 (user) with column 5 (key).
        auto listed = [&s] {
            QStringList out;
            for (int r = 1; r < s.MSHFlexGrid1->Rows(); ++r)
                out << s.MSHFlexGrid1->TextMatrix(r, 1) + "/" + s.MSHFlexGrid1->TextMatrix(r, 5);
            return out;
        };
        QCOMPARE(s.windowTitle(), QString("操作日志"));
        QCOMPARE(s.MSHFlexGrid1->TextMatrix(0, 7), QString("修改内容"));
        // On opening only today's three records are listed, in time order; yesterday's is left
        // out.
        QCOMPARE(listed(), (QStringList{"admin/01010101", "wang/1024", "wang/01010102"}));
        // The newline-separated change lines are shown joined by a full-width semicolon.
        QCOMPARE(s.MSHFlexGrid1->TextMatrix(1, 7), QString("hos_price: 1 -> 2；hos_hstid: A1 -> A2"));

        struct Case {
            int fromDaysAgo;
            QString user, table, key;
            QStringList expected;
        };
        // fromDaysAgo 1 takes in yesterday; a blank user, table or key leaves that criterion out,
        // and an unknown user lists nothing.
        const Case cases[] = {
            {1, "", "", "", {"admin/01010101", "admin/01010101", "wang/1024", "wang/01010102"}},
            {0, "wang", "", "", {"wang/1024", "wang/01010102"}},
            {0, "", "楼盘", "", {"admin/01010101", "wang/01010102"}},
            {1, "", "", "01010101", {"admin/01010101", "admin/01010101"}},
            {0, "wang", "楼盘", "01010102", {"wang/01010102"}},
            {0, "nobody", "", "", {}},
        };
        for (const Case& c : cases) {
            // Every criterion is set for each case, so nothing carries over from the case before.
            s.DTPicker1->setDate(QDate::currentDate().addDays(-c.fromDaysAgo));
            s.DTPicker2->setDate(QDate::currentDate());
            s.combouser->setEditText(c.user);
            s.combotable->setCurrentIndex(s.combotable->findText(c.table));
            s.txtkey->setText(c.key);
            QTest::mouseClick(s.cmdfind, Qt::LeftButton);
            QCOMPARE(listed(), c.expected);
        }
        // Yesterday alone.
        s.DTPicker1->setDate(QDate::currentDate().addDays(-1));
        // From and to both yesterday: only yesterday's 23:59:59 record is listed.
        s.DTPicker2->setDate(QDate::currentDate().addDays(-1));
        s.combouser->setEditText("");
        // Index 0 is taken as the blank table choice, so no table filter applies.
        s.combotable->setCurrentIndex(0);
        s.txtkey->clear();
        QTest::mouseClick(s.cmdfind, Qt::LeftButton);
        QCOMPARE(listed(), QStringList{"admin/01010101"});

        // A range that ends before it starts is refused, not listed empty.
        s.DTPicker1->setDate(QDate::currentDate());
        // The start is now today while the end is still yesterday, so the search must show this
        // error instead of an empty list.
        p.expectMessage("结束日期不能早于开始日期！", vbExclamation, QString("出错啦！"));
        QTest::mouseClick(s.cmdfind, Qt::LeftButton);
        QV_VERIFY_PROMPTS(p);
    }
};

QTEST_MAIN(TestAuditTrail)
#include "test_audittrail.moc"
