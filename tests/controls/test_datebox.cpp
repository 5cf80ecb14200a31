// The date box: a date typed as a whole becomes the box's date, year included; a text that is no
// date (a day the month does not have, a half-typed date) is refused with a message and the box
// keeps its date, never a mended one.
#include "controls/datebox.h"
#include "support/scriptedprompt.h"
#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <QtTest>

using namespace qv;
using namespace qv::test;

class TestDateBox : public QObject {
    Q_OBJECT

private slots:
    void typedDateTakesEffect_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("leaveByEnter");   // else by Tab
        QTest::addColumn<QDate>("expected");      // invalid: refused, the box keeps 2003/8/17
        QTest::newRow("another year") << "2023/2/28" << false << QDate(2023, 2, 28);
        QTest::newRow("another year, Enter") << "2023/2/28" << true << QDate(2023, 2, 28);
        QTest::newRow("leap day") << "2024/2/29" << false << QDate(2024, 2, 29);
        QTest::newRow("two-digit month and day") << "1999/12/31" << false << QDate(1999, 12, 31);
        QTest::newRow("dashes") << "2023-02-28" << false << QDate(2023, 2, 28);
        QTest::newRow("dots") << "2023.2.1" << true << QDate(2023, 2, 1);
        QTest::newRow("30 February") << "2023/2/30" << false << QDate();
        QTest::newRow("30 February, Enter") << "2023/2/30" << true << QDate();
        QTest::newRow("29 February of a common year") << "2023/2/29" << false << QDate();
        QTest::newRow("month 13") << "2023/13/1" << false << QDate();
        QTest::newRow("day 0") << "2023/1/0" << false << QDate();
        QTest::newRow("no day") << "2023/2" << false << QDate();
        QTest::newRow("mixed separators") << "2023/2-1" << false << QDate();
    }

    void typedDateTakesEffect()
    {
        QFETCH(QString, typed);
        QFETCH(bool, leaveByEnter);
        QFETCH(QDate, expected);
        ScriptedPrompt p;
        QWidget window;
        auto* layout = new QVBoxLayout(&window);
        auto* box = new DateBox(QDate(2003, 8, 17), &window);
        auto* next = new QPushButton("next", &window);
        layout->addWidget(box);
        layout->addWidget(next);
        window.show();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        box->setFocus();
        QTRY_VERIFY(box->hasFocus());
        box->findChild<QLineEdit*>()->selectAll();
        QTest::keyClicks(box, typed);
        QCOMPARE(box->findChild<QLineEdit*>()->text(), typed);   // typed as it is, not mended part by part
        if (!expected.isValid())
            p.expectMessage(DateBox::refusal(typed), vbExclamation, QString("出错啦！"));
        if (leaveByEnter) QTest::keyClick(box, Qt::Key_Return);
        else QTest::keyClick(box, Qt::Key_Tab);
        QV_VERIFY_PROMPTS(p);
        QCOMPARE(box->date(), expected.isValid() ? expected : QDate(2003, 8, 17));
        QCOMPARE(box->findChild<QLineEdit*>()->text(), box->date().toString("yyyy/M/d"));
        if (!expected.isValid()) QVERIFY(box->hasFocus());   // back to the box to type it again
    }

    // The arrow keys still step the part under the cursor; leaving untouched asks nothing.
    void arrowsAndUntouchedBoxUnchanged()
    {
        ScriptedPrompt p;
        QWidget window;
        auto* layout = new QVBoxLayout(&window);
        auto* box = new DateBox(QDate(2003, 8, 17), &window);
        auto* next = new QPushButton("next", &window);
        layout->addWidget(box);
        layout->addWidget(next);
        window.show();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        box->setFocus();
        QTRY_VERIFY(box->hasFocus());
        box->findChild<QLineEdit*>()->setCursorPosition(1);   // in the year
        QTest::keyClick(box, Qt::Key_Up);
        QCOMPARE(box->date(), QDate(2004, 8, 17));
        QTest::keyClick(box, Qt::Key_Tab);
        QCOMPARE(box->date(), QDate(2004, 8, 17));
        QV_VERIFY_PROMPTS(p);
    }
};

QTEST_MAIN(TestDateBox)
#include "test_datebox.moc"
