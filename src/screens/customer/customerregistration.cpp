/*
 * Builds the customer registration form and describes it to RegistrationScreen through cfg(). The
 * constructor lays out the grid and the captioned fields, then fills the config: the SQL and grid,
 * how each field maps to grid and stored columns, the key field, the fields emptied on add, the
 * checks run before add and modify, and the duplicate-key message. openScreen() runs only after
 * the config is complete. fillLists overrides a base hook and supplies the sex choices.
 */
#include "screens/customer/customerregistration.h"
#include "controls/datebox.h"
#include "core/gridheaders.h"
#include "model/choicelists.h"
#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>

namespace qv {

CustomerRegistration::CustomerRegistration(QWidget* parent) : RegistrationScreen(parent)
{
    setObjectName("Frmkehulogin");
    setupWindow(QStringLiteral("客户资料登记"), 9780, 7830);

    gridkehu = place<FlexGrid>(this, "gridkehu", 240, 120, 9255, 3135);
    Frame1 = place<QGroupBox>(this, "Frame1", 240, 3360, 9255, 4335);
    Frame1->setTitle(QStringLiteral("客户资料登记"));

    // Labels sit left of their fields, text baseline with the box.
    auto caption = [this](const char* name, const QString& text, int left, int top) {
        // The label starts 60 twips below its field's top and is 960 twips wide, so the caption
        // lines up with the box text.
        QLabel* l = label(Frame1, text, left, top + 60, 960);
        l->setObjectName(name);
    };
    caption("Label1", QStringLiteral("身份证号："), 240, 360);
    txtID = place<QLineEdit>(Frame1, "txtID", 1200, 360, 1455, 375);
    caption("Label2", QStringLiteral("出生日期："), 2880, 360);
    DTPicker1 = place<DateBox>(Frame1, "DTPicker1", 3840, 360, 2175, 375);
    caption("Label3", QStringLiteral("姓名："), 240, 960);
    txtname = place<QLineEdit>(Frame1, "txtname", 1200, 960, 1455, 375);
    caption("Label4", QStringLiteral("电子邮件："), 2880, 960);
    txtemail = place<QLineEdit>(Frame1, "txtemail", 3840, 960, 2175, 375);
    caption("Label5", QStringLiteral("性别："), 240, 1560);
    Combo1 = place<QComboBox>(Frame1, "Combo1", 1200, 1560, 1455, 330);
    caption("Label6", QStringLiteral("车牌号："), 2880, 1560);
    txtcard = place<QLineEdit>(Frame1, "txtcard", 3840, 1560, 2175, 375);
    caption("Label8", QStringLiteral("通信地址："), 240, 2160);
    txtadd = place<QLineEdit>(Frame1, "txtadd", 1200, 2160, 4815, 375);
    caption("Label9", QStringLiteral("手机："), 240, 2760);
    txtcell = place<QLineEdit>(Frame1, "txtcell", 1200, 2760, 1455, 375);
    caption("Label7", QStringLiteral("电话："), 2880, 2760);
    txttel = place<QLineEdit>(Frame1, "txttel", 3840, 2760, 2175, 375);
    caption("Label11", QStringLiteral("邮编："), 240, 3360);
    txtyoubian = place<QLineEdit>(Frame1, "txtyoubian", 1200, 3360, 1455, 375);
    caption("Label10", QStringLiteral("职业："), 2880, 3360);
    txtduty = place<QLineEdit>(Frame1, "txtduty", 3840, 3360, 2175, 375);
    // The memo caption sits above its box instead of to its left, so it is placed directly rather
    // than through caption.
    QLabel* memo = label(Frame1, QStringLiteral("备注："), 6480, 480, 960);
    memo->setObjectName("Label12");
    txtbeizhu = place<QPlainTextEdit>(Frame1, "txtbeizhu", 6480, 840, 2295, 2895);
    // Tab moves on to the next field instead of inserting a tab character, so the tab chain set
    // below also runs through the memo.
    txtbeizhu->setTabChangesFocus(true);

    DTPicker1->setCalendarPopup(true);
    DTPicker1->setDisplayFormat(QStringLiteral("yyyy/M/d"));
    DTPicker1->setDateRange(QDate(1601, 1, 1), QDate(9999, 12, 31));
    DTPicker1->setDate(QDate(2003, 8, 17));

    const int lefts[4] = {3000, 4680, 6360, 8040};
    // Four buttons along the bottom of the frame, with their left edges taken from this array.
    makeButtons(Frame1, 3960, 1095, 300, lefts);

    // Tab follows the rows of the form, top to bottom.
    QWidget* order[] = {txtID, DTPicker1, txtname, txtemail, Combo1, txtcard, txtadd, txtcell, txttel,
                        txtyoubian, txtduty, txtbeizhu, cmdadd, cmdmodify, cmddel, cmdexit};
    // Each call links one widget to the next. Starting at 1 pairs order[0] with order[1], and so
    // on up to the last button.
    for (size_t i = 1; i < std::size(order); ++i) setTabOrder(order[i - 1], order[i]);

    RegistrationConfig& c = cfg();
    c.sql = QStringLiteral("select * from 客户资料");
    c.grid = gridkehu;
    c.colWidthTwips = 1500;
    c.columns = storedColumns(customerGridHeaders());
    using B = FieldBinding;
    // The key binding uses only these flags. The other bindings leave uses at its default.
    const int keyUses = B::Fill | B::ShowOnAdd | B::StoreOnAdd;
    // Grid column and stored column are the same for these fields, and a blank box is stored as
    // null.
    auto optional = [](QWidget* w, int col) {
        return B{.field = w, .gridCol = col, .storedCol = col, .nullWhenBlank = true};
    };
    // In the order the selected row fills them: texts, then the sex list, then the date.
    c.bindings = {
        {.field = txtID, .gridCol = 0, .storedCol = 0, .uses = keyUses},
        {.field = txtname, .gridCol = 1, .storedCol = 1},
        optional(txttel, 3),
        optional(txtcell, 4),
        optional(txtyoubian, 9),
        optional(txtemail, 7),
        optional(txtcard, 8),
        optional(txtadd, 10),
        optional(txtduty, 5),
        optional(txtbeizhu, 11),
        {.field = Combo1, .gridCol = 2, .storedCol = 2},
        {.field = DTPicker1, .gridCol = 6, .storedCol = 6, .type = ValueType::Date},
    };
    // txtID is the key, and its duplicates produce duplicateKeyMessage.
    c.keyField = txtID;
    // The sex list and the date are not in this list, so adding a record leaves them as they were.
    c.emptiedOnAdd = {txtID, txtname, txttel, txtcell, txtyoubian, txtemail, txtcard, txtadd, txtduty, txtbeizhu};
    using C = FieldCheck;
    // Defined once because both the add checks and the modify checks use it.
    const FieldCheck nameGiven{.kind = C::Required, .field = txtname, .message = QStringLiteral("姓名不能为空！"),
                               .focus = txtname};
    c.addChecks = {
        {.kind = C::Required, .field = txtID, .message = QStringLiteral("身份证号不能为空！"), .focus = txtID},
        nameGiven,
        {.kind = C::Choice, .field = Combo1, .message = QStringLiteral("请选择性别！"), .focus = Combo1},
    };
    // On modify only the name is checked; the ID and sex checks apply to adds alone.
    c.modifyChecks = {nameGiven};
    c.duplicateKeyMessage = QStringLiteral("身份证号重复！");

    openScreen();
}

void CustomerRegistration::fillLists()
{
    Combo1->addItems(sexChoices());
    // Index -1 leaves no sex selected, so the user has to pick one before the Choice check on add
    // passes.
    Combo1->setCurrentIndex(-1);
}

}  // namespace qv
