/*
 * Builds the sales staff registration screen: it places the controls and then fills the base
 * screen's configuration from cfg() with the query, the grid, the field-to-column bindings, the
 * key, the checks for adding and modifying, and the duplicate rules. openScreen comes last and
 * hands the screen over to RegistrationScreen. fillLists supplies the sex choices for Combo1.
 */
#include "screens/sales/salespersonregistration.h"
#include "controls/datebox.h"
#include "core/gridheaders.h"
#include "core/prompt.h"
#include "model/choicelists.h"
#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>

namespace qv {

SalespersonRegistration::SalespersonRegistration(QWidget* parent) : RegistrationScreen(parent)
{
    setObjectName("frmsalemanlogin");
    setupWindow(QStringLiteral("销售人员登记"), 8550, 6465);

    MSHFlexGrid1 = place<FlexGrid>(this, "MSHFlexGrid1", 120, 240, 8295, 3135);
    Frame1 = place<QGroupBox>(this, "Frame1", 120, 3480, 8295, 2895);
    Frame1->setTitle(QStringLiteral("销售人员登记"));

    label(Frame1, QStringLiteral("编号："), 240, 360, 960, 270);
    txtnum = place<QLineEdit>(Frame1, "txtnum", 1200, 360, 1455, 270);
    label(Frame1, QStringLiteral("身份证号："), 240, 840, 960, 270);
    txtID = place<QLineEdit>(Frame1, "txtID", 1200, 840, 1455, 270);
    label(Frame1, QStringLiteral("姓名："), 240, 1320, 960, 270);
    txtname = place<QLineEdit>(Frame1, "txtname", 1200, 1320, 1455, 270);
    label(Frame1, QStringLiteral("性别："), 240, 1935, 960, 270);
    Combo1 = place<QComboBox>(Frame1, "Combo1", 1200, 1920, 1455, 300);
    label(Frame1, QStringLiteral("出生日期："), 2760, 360, 960, 270);
    DTPicker1 = place<DateBox>(Frame1, "DTPicker1", 3720, 360, 1455, 270);
    label(Frame1, QStringLiteral("电话："), 2760, 840, 960, 270);
    txttelnum = place<QLineEdit>(Frame1, "txttelnum", 3720, 840, 1455, 270);
    label(Frame1, QStringLiteral("手机："), 2760, 1320, 960, 270);
    txtcell = place<QLineEdit>(Frame1, "txtcell", 3720, 1320, 1455, 270);
    label(Frame1, QStringLiteral("电子邮件："), 2760, 1920, 960, 270);
    txtemail = place<QLineEdit>(Frame1, "txtemail", 3720, 1920, 1455, 270);
    label(Frame1, QStringLiteral("通信地址："), 5640, 330, 1200, 270);
    txtaddr = place<QPlainTextEdit>(Frame1, "txtaddr", 5640, 600, 2415, 1095);
    // Tab moves on to the next field instead of typing a tab into the address.
    txtaddr->setTabChangesFocus(true);
    label(Frame1, QStringLiteral("邮编："), 5640, 1920, 600, 270);
    txtzone = place<QLineEdit>(Frame1, "txtzone", 6240, 1920, 1815, 270);

    DTPicker1->setCalendarPopup(true);
    DTPicker1->setDisplayFormat(QStringLiteral("yyyy/M/d"));
    DTPicker1->setDateRange(QDate(1601, 1, 1), QDate(9999, 12, 31));
    // A new entry starts with today as its birth date until one is picked.
    DTPicker1->setDate(prompt().today());

    const int lefts[4] = {2400, 3960, 5520, 7200};
    makeButtons(Frame1, 2400, 975, 300, lefts);

    // This includes the buttons created by makeButtons, so it must come after that call; each pair
    // is then chained below, starting at index 1.
    QWidget* order[] = {txtnum, txtID, txtname, Combo1, DTPicker1, txttelnum, txtcell, txtemail,
                        txtaddr, txtzone, cmdadd, cmdmodify, cmddel, cmdexit};
    for (size_t i = 1; i < std::size(order); ++i) setTabOrder(order[i - 1], order[i]);

    RegistrationConfig& c = cfg();
    c.sql = QStringLiteral("select * from 售楼人员");
    c.grid = MSHFlexGrid1;
    c.colWidthTwips = 1500;
    c.columns = storedColumns(salespersonGridHeaders());
    using B = FieldBinding;
    // The grid and stored columns are the same, and a blank field is stored as null rather than as
    // empty text.
    auto optional = [](QWidget* w, int col) {
        return B{.field = w, .gridCol = col, .storedCol = col, .nullWhenBlank = true};
    };
    c.bindings = {
        {.field = txtnum, .gridCol = 0, .storedCol = 0, .uses = B::Fill | B::ShowOnAdd | B::StoreOnAdd},
        {.field = txtID, .gridCol = 1, .storedCol = 1},
        {.field = txtname, .gridCol = 2, .storedCol = 2},
        {.field = Combo1, .gridCol = 3, .storedCol = 3},
        optional(txttelnum, 5),
        optional(txtcell, 6),
        optional(txtemail, 7),
        optional(txtzone, 8),
        optional(txtaddr, 9),
        {.field = DTPicker1, .gridCol = 4, .storedCol = 4, .type = ValueType::Date},
    };
    c.keyField = txtnum;
    // The identity-card number is locked together with the staff number.
    c.lockedWithKey = {txtID};
    // Combo1 and DTPicker1 are not listed here, so adding keeps their current choice and date.
    c.emptiedOnAdd = {txtnum, txtID, txtname, txttelnum, txtcell, txtemail, txtaddr, txtzone};
    using C = FieldCheck;
    // Shared by both check lists so adding and modifying report a missing name the same way.
    const FieldCheck nameGiven{.kind = C::Required, .field = txtname, .message = QStringLiteral("姓名不能为空！"),
                               .focus = txtname};
    c.addChecks = {
        {.kind = C::Required, .field = txtnum, .message = QStringLiteral("编号不能为空！"), .focus = txtnum},
        {.kind = C::Required, .field = txtID, .message = QStringLiteral("身份证号不能为空！"), .focus = txtID},
        nameGiven,
        {.kind = C::Choice, .field = Combo1, .message = QStringLiteral("请选择性别！"), .focus = Combo1},
    };
    // A modify checks only the name; the number and identity-card number are not checked here.
    c.modifyChecks = {nameGiven};
    c.duplicateKeyMessage = QStringLiteral("编号重复！");
    // The identity-card number is also checked for duplicates against stored column 1, with its
    // own message.
    c.otherDuplicates = {
        {.storedCol = 1, .field = txtID, .message = QStringLiteral("身份证号重复！"), .focus = txtID},
    };

    // Called only after the configuration is complete, since the base screen works from it.
    openScreen();
}

void SalespersonRegistration::fillLists()
{
    Combo1->addItems(sexChoices());
    // Index -1 leaves no sex chosen, so the Choice check stops an add until one is picked.
    Combo1->setCurrentIndex(-1);
}

}  // namespace qv
