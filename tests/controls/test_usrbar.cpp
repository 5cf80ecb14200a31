// The record toolbar's add/edit/idle cycle and delete confirmation, and the data combo's list,
// Enter and leaving check.
#include "controls/usrbar.h"
#include "controls/usrcombo.h"
#include "core/appservices.h"
#include "core/db/session.h"
#include "support/scriptedprompt.h"
#include "support/testdb.h"
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <QtTest>

using namespace qv;

namespace {
// Title that DelInfo's question and the combo's refusal message carry.
const QString kTitle = "Tavrin-" + EditionLabel();

// Which buttons are enabled, in toolbar order: 新增 编辑 删除 保存 取消 关闭.
QString enabled(const usrBar& b)
{
    QString s;
    // One character per button, '1' if enabled; the idle toolbar reads 111011, every button but
    // 保存.
    for (QPushButton* p : {b.IsBAddNew, b.IsBEdit, b.IsBDelData, b.IsBSave, b.IsBCancel, b.IsBClose})
        s += p->isEnabled() ? '1' : '0';
    return s;
}
}  // namespace

class TestUsrBar : public QObject {
    Q_OBJECT
private slots:
    void cleanup() { CurrentUserName.clear(); }

    // Buttons sit 56 pixels apart from x = 0; the idle state is 0.
    void buttonsAndLayout()
    {
        usrBar b;
        QStringList captions;
        for (QPushButton* p : {b.IsBAddNew, b.IsBEdit, b.IsBDelData, b.IsBSave, b.IsBCancel, b.IsBClose})
            captions << p->text() + "@" + QString::number(p->x());
        QCOMPARE(captions, (QStringList{"新增@0", "编辑@56", "删除@112", "保存@168", "取消@224", "关闭@280"}));
        QCOMPARE(enabled(b), QString("111011"));
        QCOMPARE(b.CurrentSate(), 0);
        b.resize(800, 200);
        // The requested size is ignored; the bar keeps its fixed size.
        QCOMPARE(b.size(), QSize(tw(4935), tw(305)));
    }

    // The rows show state 0 as idle, 1 after 新增 and 2 after 编辑. A save only returns to idle once
    // SaveStatic(true) has been called, so "as" stays at 1. With AddNewEnable, returning to idle
    // after 新增 leaves 新增 disabled, and "aca" shows the mode lasting past a cancel.
    void cycle_data()
    {
        // Presses: a=新增 e=编辑 d=删除 s=保存 c=取消; "S" = the host accepts saves from here on.
        QTest::addColumn<QString>("presses");
        QTest::addColumn<bool>("addOnly");
        QTest::addColumn<int>("state");
        QTest::addColumn<QString>("buttons");
        QTest::newRow("add") << "a" << false << 1 << "000111";
        QTest::newRow("edit") << "e" << false << 2 << "000111";
        QTest::newRow("save before SaveStatic changes nothing") << "as" << false << 1 << "000111";
        QTest::newRow("accepted save") << "aSs" << false << 0 << "111011";
        QTest::newRow("cancel") << "ec" << false << 0 << "111011";
        QTest::newRow("delete") << "d" << false << 0 << "111011";
        QTest::newRow("add-only: only 新增 goes") << "a" << true << 0 << "011011";
        QTest::newRow("add-only: edit still works") << "ae" << true << 2 << "000111";
        QTest::newRow("add-only: cancel brings 新增 back") << "ac" << true << 0 << "111011";
        QTest::newRow("add-only: accepted save brings 新增 back") << "aeSs" << true << 0 << "111011";
        QTest::newRow("add-only stays on") << "aca" << true << 0 << "011011";
    }
    void cycle()
    {
        QFETCH(QString, presses);
        QFETCH(bool, addOnly);
        QFETCH(int, state);
        QFETCH(QString, buttons);
        usrBar b;
        // Called before any press, as a host would set the mode.
        if (addOnly) b.AddNewEnable();
        for (QChar c : presses) {
            switch (c.toLatin1()) {
            case 'a': b.IsBAddNew->click(); break;
            case 'e': b.IsBEdit->click(); break;
            case 'd': b.IsBDelData->click(); break;
            case 's': b.IsBSave->click(); break;
            case 'c': b.IsBCancel->click(); break;
            case 'S': b.SaveStatic(true); break;
            }
        }
        QCOMPARE(b.CurrentSate(), state);
        QCOMPARE(enabled(b), buttons);
    }

    // Each handler records the state and buttons at the moment its signal arrives. The record
    // shows every signal is emitted before the bar changes state: Cancel arrives still in state 1
    // and Save still in state 2.
    void eventsComeBeforeTheButtonsChange()
    {
        usrBar b;
        QStringList seen;
        auto record = [&](const char* name) {
            return [&, name] { seen << QString("%1:%2:%3").arg(name).arg(b.CurrentSate()).arg(enabled(b)); };
        };
        connect(&b, &usrBar::AddNew, this, record("AddNew"));
        connect(&b, &usrBar::Edit, this, record("Edit"));
        connect(&b, &usrBar::DelData, this, record("DelData"));
        connect(&b, &usrBar::Cancel, this, record("Cancel"));
        // The host accepts the save while handling it.
        connect(&b, &usrBar::Save, this, [&] {
            record("Save")();
            b.SaveStatic(true);
        });
        b.IsBDelData->click();
        b.IsBAddNew->click();
        b.IsBCancel->click();
        b.IsBEdit->click();
        b.IsBSave->click();
        QCOMPARE(seen, (QStringList{"DelData:0:111011", "AddNew:0:111011", "Cancel:1:000111", "Edit:0:111011",
                                    "Save:2:000111"}));
        QCOMPARE(enabled(b), QString("111011"));
    }

    // Closing both emits CloseForm once and hides the parent screen.
    void closeTellsTheHostAndClosesItsScreen()
    {
        QWidget screen;
        auto* b = new usrBar(&screen);
        int closed = 0;
        connect(b, &usrBar::CloseForm, this, [&] { ++closed; });
        screen.show();
        QVERIFY(screen.isVisible());
        b->IsBClose->click();
        QCOMPARE(closed, 1);
        QVERIFY(!screen.isVisible());
    }

    // Showing the bar appends "-" and the edition label to its parent's window title.
    void showingDecoratesCaptions()
    {
        QWidget screen;
        screen.setWindowTitle("楼盘登记");
        new usrBar(&screen);
        screen.show();
        QCOMPARE(screen.windowTitle(), "楼盘登记-" + EditionLabel());
    }

    void delInfo_data()
    {
        QTest::addColumn<QString>("name");
        // A row with answer 0 queues no question, so the test fails if one is asked.
        QTest::addColumn<int>("answer");   // 0: no question expected
        QTest::addColumn<bool>("result");
        QTest::newRow("empty name asks nothing") << "" << 0 << true;
        QTest::newRow("yes") << "张伟" << int(vbYes) << true;
        QTest::newRow("no") << "张伟" << int(vbNo) << false;
        // A single space is not treated as empty, so the question is still asked.
        QTest::newRow("blank name is a name") << " " << int(vbNo) << false;
    }
    void delInfo()
    {
        QFETCH(QString, name);
        QFETCH(int, answer);
        QFETCH(bool, result);
        test::ScriptedPrompt p;
        // The queued question is answered with the row's answer, which decides DelInfo's result.
        if (answer) p.expectMessage("您确定要删除 " + name + " 的信息?", 36, kTitle, answer);
        usrBar b;
        QCOMPARE(b.DelInfo(name), result);
        QV_VERIFY_PROMPTS(p);
    }

    // ---- usrCombo ----

    void comboListFromTheSecondColumn_data()
    {
        // The list is built from the second column of each row, and a NULL value gives no entry.
        // Text becomes the first entry when there is one.
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QStringList>("list");
        QTest::addColumn<QString>("text");
        QTest::newRow("rows") << "select Hst_ID, Hst_type from 户型" << QStringList{"二室二厅", "一室二厅", "三室二厅", "复    式"}
                              << "二室二厅";
        QTest::newRow("no rows") << "select * from 户型 where Hst_ID = 'none'" << QStringList{} << "";
        QTest::newRow("nulls give no entry") << "select Hst_ID, Hst_memo from 户型"
                                             << QStringList{"南北通透，带阳台", "主卧带卫生间", "顶层复式，赠送露台"}
                                             << "南北通透，带阳台";
    }
    void comboListFromTheSecondColumn()
    {
        QFETCH(QString, sql);
        QFETCH(QStringList, list);
        QFETCH(QString, text);
        test::TestDb db(true);
        test::ScriptedPrompt p;
        usrCombo c;
        QCOMPARE(c.DataSource(), QString("Select * from tblCity"));
        QCOMPARE(c.Text(), QString("Combo1"));
        c.setDataSource(sql);
        // Without a logged-in user, showing reads nothing and keeps the default text.
        c.show();                                   // nobody logged in: nothing is read
        QCOMPARE(c.Combo1->count(), 0);
        QCOMPARE(c.Text(), QString("Combo1"));
        c.hide();
        CurrentUserName = "admin";
        // Hiding and showing again, now logged in, is what loads the list.
        c.show();
        QStringList got;
        for (int i = 0; i < c.Combo1->count(); ++i) got << c.Combo1->itemText(i);
        QCOMPARE(got, list);
        if (!list.isEmpty()) QCOMPARE(c.Text(), text);
        QCOMPARE(c.height(), tw(300));
        QV_VERIFY_PROMPTS(p);
    }

    // A query with only one column is reported and leaves the list empty.
    void queryWithoutASecondColumnIsReported()
    {
        test::TestDb db(true);
        test::ScriptedPrompt p;
        CurrentUserName = "admin";
        usrCombo c;
        c.setDataSource("select Hst_ID from 户型");
        p.expectMessage("在对应所需名称或序数的集合中，未找到项目（1）。", vbOKOnly, std::nullopt);
        c.show();
        QCOMPARE(c.Combo1->count(), 0);
        QV_VERIFY_PROMPTS(p);
    }

    // The entries here are A1二室二厅, A2一室二厅, B1三室二厅 and C1复    式. The rows match a case-sensitive
    // search for the text within the entries joined by '|': "二厅|B1" spans the end of A2一室二厅 and
    // the start of B1三室二厅, and "a1" fails on case.
    void leavingCheck_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("an entry") << "一室二厅" << true;
        QTest::newRow("empty") << "" << true;
        QTest::newRow("first letters of an entry") << "一室" << true;
        QTest::newRow("across two entries") << "二厅|B1" << true;
        QTest::newRow("not in the list") << "四室" << false;
        QTest::newRow("case counts") << "a1" << false;
    }
    void leavingCheck()
    {
        QFETCH(QString, text);
        QFETCH(bool, accepted);
        test::TestDb db(true);
        test::ScriptedPrompt p;
        CurrentUserName = "admin";
        QWidget screen;
        auto* lay = new QVBoxLayout(&screen);
        auto* c = new usrCombo;
        c->setDataSource("select Hst_type, Hst_ID || Hst_type from 户型");   // A1二室二厅 ...
        lay->addWidget(c);
        auto* next = new QLineEdit;
        next->setObjectName("next");
        lay->addWidget(next);
        screen.show();
        screen.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&screen));
        c->Combo1->setFocus();
        QTRY_VERIFY(c->Combo1->hasFocus());
        c->setText(text);
        if (!accepted) p.expectMessage("输入数据不正确,请确认!", vbInformation, kTitle);
        // Moving focus with a Tab reason is what triggers the leaving check.
        next->setFocus(Qt::TabFocusReason);
        // A refused text takes the focus back to the combo.
        QTRY_VERIFY(accepted ? next->hasFocus() : c->Combo1->hasFocus());
        QV_VERIFY_PROMPTS(p);
    }

    void enterMovesToTheNextField()
    {
        test::TestDb db(true);
        test::ScriptedPrompt p;
        CurrentUserName = "admin";
        QWidget screen;
        auto* lay = new QVBoxLayout(&screen);
        auto* c = new usrCombo;
        c->setDataSource("select Hst_type, Hst_ID from 户型");   // A1 A2 B1 C1
        lay->addWidget(c);
        auto* next = new QLineEdit;
        lay->addWidget(next);
        QList<int> pressed;
        // The key is passed by reference: setting it to 0 swallows it, so "Ax" leaves only "A".
        connect(c, &usrCombo::KeyPress, this, [&](int& k) {
            pressed << k;
            if (k == 'x') k = 0;                      // the host swallows x
        });
        screen.show();
        screen.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&screen));
        c->Combo1->setFocus();
        QTRY_VERIFY(c->Combo1->hasFocus());
        c->setText("");
        QTest::keyClicks(c->Combo1, "Ax");
        QCOMPARE(c->Text(), QString("A"));
        QTest::keyClick(c->Combo1, Qt::Key_Return);
        QTRY_VERIFY(next->hasFocus());
        // Return is reported to the host as 13 before the focus moves on.
        QCOMPARE(pressed, (QList<int>{'A', 'x', 13}));
        QV_VERIFY_PROMPTS(p);
    }
};

QTEST_MAIN(TestUsrBar)
#include "test_usrbar.moc"
