// The data-entry text box: focus colouring, select-on-focus, Enter to the next field,
// the key pass-through to the host, the minimum height and the stored settings.
#include "controls/usrtext.h"
#include "core/appservices.h"
#include "support/scriptedprompt.h"
#include <QApplication>
#include <QLineEdit>
#include <QSignalSpy>
#include <QVBoxLayout>
#include <QtTest>

using namespace qv;

namespace {
// The colour the default isColorGetFocus value converts to, as newControlHasDefaults checks.
const QColor kFocusBeige(236, 231, 222);

// A host window: a plain box, the control under test, and a field after it.
struct Form {
    QWidget window;
    QLineEdit* before;
    UsrText* box;
    QLineEdit* after;
    // Laid out in Tab order, so Tab from before reaches the box and Tab from the box reaches
    // after.
    Form()
    {
        auto* l = new QVBoxLayout(&window);
        before = new QLineEdit("before", &window);
        box = new UsrText(&window);
        after = new QLineEdit("after", &window);
        l->addWidget(before);
        l->addWidget(box);
        l->addWidget(after);
        window.show();
        QApplication::setActiveWindow(&window);
    }
};
}  // namespace

class TestUsrText : public QObject {
    Q_OBJECT
private slots:
    void newControlHasDefaults();
    void settingsKeepOnlyChangedValues();
    void focusColoursAndSelects_data();
    void focusColoursAndSelects();
    void enterKey_data();
    void enterKey();
    void hostCanSwallowOrReplaceKey();
    void snapsToMinimumHeight();
    void requiredCheckSeesTag();
};

void TestUsrText::newControlHasDefaults()
{
    UsrText t;
    QCOMPARE(t.isStyle(), 2);
    QCOMPARE(t.isColorGetFocus(), 14608364u);
    QCOMPARE(oleToColor(t.isColorGetFocus()), kFocusBeige);
    QVERIFY(t.isChangeColorGetFocus());
    QCOMPARE(t.text(), QString("Text1"));
    QCOMPARE(t.BackColor(), kSysWindowBackground);
    QCOMPARE(t.ForeColor(), kSysWindowText);
    QCOMPARE(t.Appearance(), short(1));
    QCOMPARE(t.Alignment(), short(0));
    QVERIFY(t.Enabled());
    // The settings are reachable under their own names, as a host sets them.
    QCOMPARE(t.property("isStyle").toInt(), 2);
    // setProperty returns true only for a declared property, so "Text" is one.
    QVERIFY(t.setProperty("Text", "abc"));
    QCOMPARE(t.text(), QString("abc"));
}

void TestUsrText::settingsKeepOnlyChangedValues()
{
    UsrText t;
    // A new control stores nothing: only values changed from their defaults are kept.
    QVERIFY(t.savedProperties().isEmpty());

    t.setIsStyle(1);
    t.setIsChangeColorGetFocus(false);
    t.setAlignmentProperty(1);
    t.setText("admin");
    const QVariantMap saved = t.savedProperties();
    // The keys come back sorted, as QVariantMap orders them, with capitals first.
    QCOMPARE(saved.keys(), (QStringList{"Alignment", "Text", "isChangeColorGetFocus", "isStyle"}));

    UsrText restored;
    restored.loadProperties(saved);
    QCOMPARE(restored.isStyle(), 1);
    QVERIFY(!restored.isChangeColorGetFocus());
    QCOMPARE(restored.Alignment(), short(1));
    // An Alignment of 1 right-aligns the text.
    QVERIFY(restored.alignment() & Qt::AlignRight);
    QCOMPARE(restored.text(), QString("admin"));

    // A form that stored nothing for the control gets the defaults back.
    restored.loadProperties({});
    QCOMPARE(restored.isStyle(), 2);
    QVERIFY(restored.isChangeColorGetFocus());
    QCOMPARE(restored.text(), QString("Text1"));
    QVERIFY(restored.savedProperties().isEmpty());
}

// Styles 1 and 2 select the text on focus; 0 and any other value do not. Focus colouring works
// whatever the style.
void TestUsrText::focusColoursAndSelects_data()
{
    QTest::addColumn<int>("style");
    QTest::addColumn<bool>("changeColour");
    QTest::addColumn<bool>("selects");
    QTest::newRow("default") << 2 << true << true;
    QTest::newRow("style 1") << 1 << true << true;
    QTest::newRow("style 0") << 0 << true << false;
    QTest::newRow("unknown style") << 7 << true << false;
    QTest::newRow("colouring off") << 2 << false << true;
}

void TestUsrText::focusColoursAndSelects()
{
    QFETCH(int, style);
    QFETCH(bool, changeColour);
    QFETCH(bool, selects);
    Form f;
    QVERIFY(QTest::qWaitForWindowActive(&f.window));
    f.box->setIsStyle(style);
    f.box->setIsChangeColorGetFocus(changeColour);
    // With colouring on, leaving sets BackColor to the system window colour and the palette back
    // to the application's, so the yellow is lost; with colouring off, yellow stays.
    f.box->setBackColor(0x00FFFFu);   // yellow; leaving the box must not bring it back
    const QColor yellow(255, 255, 0);
    f.before->setFocus(Qt::OtherFocusReason);
    QTRY_VERIFY(f.before->hasFocus());

    QTest::keyClick(f.before, Qt::Key_Tab);
    QTRY_VERIFY(f.box->hasFocus());
    QCOMPARE(f.box->palette().color(QPalette::Base), changeColour ? kFocusBeige : yellow);
    QCOMPARE(f.box->selectedText(), selects ? QString("Text1") : QString());

    QTest::keyClick(f.box, Qt::Key_Tab);
    QTRY_VERIFY(f.after->hasFocus());
    if (changeColour) {
        QCOMPARE(f.box->BackColor(), kSysWindowBackground);
        QCOMPARE(f.box->palette().color(QPalette::Base), QApplication::palette().color(QPalette::Base));
    } else {
        QCOMPARE(f.box->palette().color(QPalette::Base), yellow);
    }
}

// Styles 2 and 0 move to the next field on Enter; 1 and any other value keep the focus.
void TestUsrText::enterKey_data()
{
    QTest::addColumn<int>("style");
    QTest::addColumn<bool>("movesOn");
    QTest::newRow("default moves on") << 2 << true;
    QTest::newRow("style 0 moves on") << 0 << true;
    QTest::newRow("style 1 stays") << 1 << false;
    QTest::newRow("unknown style stays") << 3 << false;
}

void TestUsrText::enterKey()
{
    QFETCH(int, style);
    QFETCH(bool, movesOn);
    Form f;
    QVERIFY(QTest::qWaitForWindowActive(&f.window));
    f.box->setIsStyle(style);
    f.box->setFocus();
    QTRY_VERIFY(f.box->hasFocus());
    QSignalSpy enter(f.box, &UsrText::EnterClick);
    QList<int> typed;
    connect(f.box, &UsrText::KeyPress, this, [&](short& k) { typed << k; });

    QTest::keyClick(f.box, Qt::Key_Return);
    // EnterClick and KeyPress (13) are raised for every style, whether or not the focus then
    // moves.
    QCOMPARE(enter.count(), 1);
    QCOMPARE(typed, QList<int>{13});
    // The move happens after the key handler, once pending events run.
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    QCOMPARE(f.after->hasFocus(), movesOn);
    QCOMPARE(f.box->hasFocus(), !movesOn);
    // Enter leaves the text as it was.
    QCOMPARE(f.box->text(), QString("Text1"));

    // Other keys raise no EnterClick.
    f.box->setFocus();
    QTRY_VERIFY(f.box->hasFocus());
    QTest::keyClicks(f.box, "ab");
    QCOMPARE(enter.count(), 1);
    QCOMPARE(typed, (QList<int>{13, 'a', 'b'}));
}

// The host gets each key by reference: 0 drops it, another code replaces it, so "a1x2b" becomes
// "aXb".
void TestUsrText::hostCanSwallowOrReplaceKey()
{
    UsrText t;
    t.setText(QString());
    // The host drops digits and turns lower-case x into upper case.
    connect(&t, &UsrText::KeyPress, &t, [](short& k) {
        if (k >= '0' && k <= '9') k = 0;
        else if (k == 'x') k = 'X';
    });
    QTest::keyClicks(&t, "a1x2b");
    QCOMPARE(t.text(), QString("aXb"));

    // Characters from an input method pass the host too.
    QInputMethodEvent ime;
    ime.setCommitString(QString::fromUtf8("户3型"));
    QApplication::sendEvent(&t, &ime);
    // Committed input-method text is filtered too, so the digit in 户3型 is dropped.
    QCOMPARE(t.text(), QString::fromUtf8("aXb户型"));
}

void TestUsrText::snapsToMinimumHeight()
{
    QWidget host;
    UsrText t(&host);
    // A height below tw(300) is raised to tw(300); larger heights are kept.
    t.setGeometry(0, 0, 100, tw(150));
    QCOMPARE(t.height(), tw(300));
    t.setGeometry(0, 0, 100, tw(450));
    QCOMPARE(t.height(), tw(450));
}

// A Tag of "1" marks a box as required. The filled box and the one holding only spaces pass, so
// only the empty one is reported, once, and it receives the focus.
void TestUsrText::requiredCheckSeesTag()
{
    test::ScriptedPrompt p;
    QWidget form;
    auto* filled = new UsrText(&form);
    filled->setProperty("Tag", "1");
    auto* blanks = new UsrText(&form);
    blanks->setProperty("Tag", "1");
    blanks->setText("  ");
    auto* empty = new UsrText(&form);
    empty->setProperty("Tag", "1");
    empty->setText(QString());
    form.show();
    QApplication::setActiveWindow(&form);
    QVERIFY(QTest::qWaitForWindowActive(&form));
    p.expectMessage("必填项,不允许为空!", vbInformation, "Tavrin-" + EditionLabel());
    QVERIFY(!CheckRequired(&form));
    QTRY_VERIFY(empty->hasFocus());
    QV_VERIFY_PROMPTS(p);
}

QTEST_MAIN(TestUsrText)
#include "test_usrtext.moc"
