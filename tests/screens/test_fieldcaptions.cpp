// A screen reader announces every entry field and value label of every screen by its caption, not
// by the frame around it: through the accessibility interface, as an assistive tool reads it.
#include "controls/uctlgrid.h"
#include "core/fieldcaptions.h"
#include "core/db/session.h"
#include "app/startup/loginwindow.h"
#include "app/startup/mainwindow.h"
#include "screens/admin/useradministration.h"
#include "screens/customer/customerquery.h"
#include "screens/customer/customerregistration.h"
#include "screens/payment/feequery.h"
#include "screens/payment/feeregistration.h"
#include "screens/payment/collectionquery.h"
#include "screens/payment/collectionregistration.h"
#include "screens/property/unitquery.h"
#include "screens/property/unittypequery.h"
#include "screens/property/unitregistration.h"
#include "screens/property/unittyperegistration.h"
#include "screens/sales/contractquery.h"
#include "screens/sales/contractregistration.h"
#include "screens/sales/salespersonquery.h"
#include "screens/sales/salespersonregistration.h"
#include "app/screentable.h"
#include "support/scriptedprompt.h"
#include "support/testdb.h"
#include <QAbstractSpinBox>
#include <QAccessible>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QPointer>
#include <QtTest>
#include <functional>
#include <memory>

using namespace qv;
using qv::test::ScriptedPrompt;
using qv::test::TestDb;

namespace {
template <typename Screen>
QWidget* make() { return new Screen(); }
using Factory = std::function<QWidget*()>;

// What an assistive tool reads as a widget's caption: the label that labels it, else the name the
// widget was given. A list's own name is its text and a frame is no caption, so neither counts.
QString captionOf(QWidget* w)
{
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(w);
    if (!iface) return {};
    for (const auto& [other, relation] : iface->relations(QAccessible::Label))
        if (!qobject_cast<QGroupBox*>(other->object())) return other->text(QAccessible::Name);
    if (!w->accessibleName().isEmpty()) return w->accessibleName();
    return w->accessibleDescription();
}

// The entry fields a user reaches: text boxes, lists, date pickers and text areas, not hidden by
// the screen itself (a cell editor shown only over a grid cell is no field of its own).
QList<QWidget*> entryFields(QWidget* screen)
{
    QList<QWidget*> out;
    for (QWidget* w : screen->findChildren<QWidget*>()) {
        if (w->isHidden() || w->objectName().isEmpty()) continue;
        QWidget* p = w->parentWidget();
        const bool inner = qobject_cast<QComboBox*>(p) || qobject_cast<QAbstractSpinBox*>(p);
        if ((qobject_cast<QLineEdit*>(w) && !inner) || qobject_cast<QComboBox*>(w) || qobject_cast<QAbstractSpinBox*>(w)
            || qobject_cast<QTextEdit*>(w) || qobject_cast<QPlainTextEdit*>(w))
            out << w;
    }
    return out;
}

// Labels that show a value and are empty when the screen opens.
QList<QWidget*> valueLabels(QWidget* screen)
{
    QList<QWidget*> out;
    for (QLabel* l : screen->findChildren<QLabel*>())
        if (!l->objectName().isEmpty() && l->text().isEmpty() && l->pixmap().isNull()) out << l;
    return out;
}

// Screens as the main window opens them (their captions linked), and the login window as it is.
QWidget* opened(const Factory& create)
{
    QWidget* w = create();
    linkFieldCaptions(w);
    return w;
}
const QVector<QPair<const char*, Factory>>& screens()
{
    static const QVector<QPair<const char*, Factory>> list = {
        {"frmhuxinglogin", make<UnitTypeRegistration>}, {"frmbuildinglogin", make<UnitRegistration>},
        {"Frmkehulogin", make<CustomerRegistration>}, {"frmsalemanlogin", make<SalespersonRegistration>},
        {"frmhetonglogin", make<ContractRegistration>}, {"frmshoufeilogin", make<FeeRegistration>},
        {"frmshoukuanlogin", make<CollectionRegistration>}, {"frmUser", make<UserAdministration>},
        {"Frmbuildingstylefind", make<UnitTypeQuery>}, {"Frmbuildingfind", make<UnitQuery>},
        {"Frmkehufind", make<CustomerQuery>}, {"frmsalemanfind", make<SalespersonQuery>},
        {"frmhetongfind", make<ContractQuery>}, {"frmshoufeifind", make<FeeQuery>},
        {"frmshoukuanfind", make<CollectionQuery>}};
    return list;
}
}  // namespace

// The main window's table here: one screen, opened through the main window as a user would.
// The screens this test's main window opens.
static QVector<ScreenEntry> testScreens()
{
    return {{"housestylelogin", false, make<UnitTypeRegistration>}};
}
static const qv::ScreenTableRegistration registered(testScreens());

class TestFieldCaptions : public QObject {
    Q_OBJECT
private slots:
    void everyFieldHasACaption_data();
    void everyFieldHasACaption();
    void captions_data();
    void captions();
    void mainWindowLinksTheScreensItOpens();
};

void TestFieldCaptions::everyFieldHasACaption_data()
{
    QTest::addColumn<Factory>("create");
    for (const auto& [name, create] : screens()) QTest::newRow(name) << create;
}

// No entry field and no empty value label is left to be announced by its frame or not at all, and
// no two fields of a screen are announced alike.
void TestFieldCaptions::everyFieldHasACaption()
{
    QFETCH(Factory, create);
    TestDb db(true);
    ScriptedPrompt p;
    std::unique_ptr<QWidget> s(opened(create));
    QStringList missing, seen, twice;
    for (QWidget* w : entryFields(s.get()) + valueLabels(s.get())) {
        const QString caption = captionOf(w);
        if (caption.isEmpty()) missing << w->objectName();
        else if (seen.contains(caption)) twice << caption;
        seen << caption;
    }
    QVERIFY2(missing.isEmpty(), qPrintable("no caption: " + missing.join(", ")));
    QVERIFY2(twice.isEmpty(), qPrintable("announced alike: " + twice.join(", ")));
    QVERIFY(seen.size() >= 2);
    QV_VERIFY_PROMPTS(p);
}

void TestFieldCaptions::captions_data()
{
    QTest::addColumn<Factory>("create");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("caption");
    QTest::newRow("caption on the left") << Factory(make<UnitTypeRegistration>) << "txthuxingnum" << "户型编号：";
    QTest::newRow("a unit after a box is no caption") << Factory(make<UnitRegistration>) << "txtprice" << "报价：";
    QTest::newRow("caption above a tall value label") << Factory(make<UnitRegistration>) << "Label11" << "房型资料：";
    QTest::newRow("caption above a text area") << Factory(make<CustomerRegistration>) << "txtbeizhu" << "备注：";
    QTest::newRow("empty value label") << Factory(make<ContractRegistration>) << "Label22" << "合同编号：";
    QTest::newRow("list with a text of its own") << Factory(make<UserAdministration>) << "ComUserLevel" << "用户级别:";
    QTest::newRow("list chosen beside its box") << Factory(make<UnitTypeRegistration>) << "Combo1" << "选择房型";
    QTest::newRow("option of a query") << Factory(make<CustomerQuery>) << "txtname" << "客户姓名";
    QTest::newRow("end of a range") << Factory(make<UnitQuery>) << "txtpri2" << "单位报价（止）";
    QTest::newRow("end of a date range") << Factory(make<ContractQuery>) << "DTPicker2" << "签订时间（止）";
    QTest::newRow("printed on the receipt") << Factory(make<FeeRegistration>) << "txtmoney(3)" << "煤气管道费";
    QTest::newRow("value printed on the receipt") << Factory(make<CollectionRegistration>) << "Label5" << "№";
    QTest::newRow("login password") << Factory(make<LoginWindow>) << "txtPws" << "密码:";
    QTest::newRow("find/filter grid") << Factory(make<uctlGrid>) << "UsrText1" << "查找的内容";
}

void TestFieldCaptions::captions()
{
    QFETCH(Factory, create);
    QFETCH(QString, field);
    QFETCH(QString, caption);
    TestDb db(true);
    ScriptedPrompt p;
    std::unique_ptr<QWidget> s(opened(create));
    QWidget* w = s->findChild<QWidget*>(field);
    QVERIFY(w);
    QCOMPARE(captionOf(w), caption);
}

void TestFieldCaptions::mainWindowLinksTheScreensItOpens()
{
    TestDb db(true);
    ScriptedPrompt p;
    CurrentUserLevel = "1";
    MainWindow main;
    QPointer<QWidget> s = main.openScreen("housestylelogin");
    QVERIFY(s);
    QCOMPARE(captionOf(s->findChild<QWidget*>("txtjianzhumianji")), QString("建筑面积："));
    delete s;
    CurrentUserLevel.clear();
    QV_VERIFY_PROMPTS(p);
}

QTEST_MAIN(TestFieldCaptions)
#include "test_fieldcaptions.moc"
