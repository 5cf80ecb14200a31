/*
 * Builds the registration screen for salespeople: a grid listing every 售楼人员 row sits above a frame
 * of entry fields, and a RegistrationConfig set up through cfg() describes that screen to the
 * RegistrationScreen base. The config gives the grid columns, how each widget maps to a column,
 * which fields are checked on add and on modify, and which duplicates are refused. openScreen is
 * called last, once every part of the config has been set. fillLists supplies the two gender
 * choices for Combo1.
 */
#include "screens/sales/frmsalemanlogin.h"
#include "controls/datebox.h"
#include "core/prompt.h"
#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>

namespace qv {

frmsalemanlogin::frmsalemanlogin(QWidget* parent) : RegistrationScreen(parent)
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
    // Without this, Tab would insert a tab character into the multi-line address instead of moving
    // on to the postcode field.
    txtaddr->setTabChangesFocus(true);
    label(Frame1, QStringLiteral("邮编："), 5640, 1920, 600, 270);
    txtzone = place<QLineEdit>(Frame1, "txtzone", 6240, 1920, 1815, 270);

    DTPicker1->setCalendarPopup(true);
    DTPicker1->setDisplayFormat(QStringLiteral("yyyy/M/d"));
    DTPicker1->setDateRange(QDate(1601, 1, 1), QDate(9999, 12, 31));
    // A new entry starts with today's date rather than a fixed default.
    DTPicker1->setDate(prompt().today());

    const int lefts[4] = {2400, 3960, 5520, 7200};
    makeButtons(Frame1, 2400, 975, 300, lefts);

    QWidget* order[] = {txtnum, txtID, txtname, Combo1, DTPicker1, txttelnum, txtcell, txtemail,
                        txtaddr, txtzone, cmdadd, cmdmodify, cmddel, cmdexit};
    // Starts at 1 so each pair links a widget to the next one: the 14 widgets give 13 links, from
    // txtnum through to cmdexit.
    for (size_t i = 1; i < std::size(order); ++i) setTabOrder(order[i - 1], order[i]);

    RegistrationConfig& c = cfg();
    c.sql = QStringLiteral("select * from 售楼人员");
    c.grid = MSHFlexGrid1;
    c.colWidthTwips = 1500;
    const char* headers[10] = {"编号", "身份证号", "姓名", "性别", "出生日期", "电话", "手机", "电子邮件", "邮编", "通信地址"};
    for (int i = 0; i < 10; ++i) c.columns.push_back({QString::fromUtf8(headers[i]), i});
    using B = FieldBinding;
    // Builds a Text binding whose widget and field columns are the same number, with the fifth
    // argument true. It is used for the five contact fields, none of which the add checks require.
    auto optional = [](QWidget* w, int col) { return B{w, col, col, ValueType::Text, true}; };
    // Only txtnum gives explicit flags. The date binding is listed last even though its column is
    // 4.
    c.bindings = {
        {txtnum, 0, 0, ValueType::Text, false, B::Fill | B::ShowOnAdd | B::StoreOnAdd},
        {txtID, 1, 1},
        {txtname, 2, 2},
        {Combo1, 3, 3},
        optional(txttelnum, 5),
        optional(txtcell, 6),
        optional(txtemail, 7),
        optional(txtzone, 8),
        optional(txtaddr, 9),
        {DTPicker1, 4, 4, ValueType::Date},
    };
    c.keyField = txtnum;
    // txtID is the only other field tied to the key.
    c.lockedWithKey = {txtID};
    c.emptiedOnAdd = {txtnum, txtID, txtname, txttelnum, txtcell, txtemail, txtaddr, txtzone};
    using C = FieldCheck;
    // Adding a record requires the number, ID number and name, plus a gender choice.
    c.addChecks = {
        {C::Required, txtnum, QStringLiteral("编号不能为空！"), txtnum},
        {C::Required, txtID, QStringLiteral("身份证号不能为空！"), txtID},
        {C::Required, txtname, QStringLiteral("姓名不能为空！"), txtname},
        {C::Choice, Combo1, QStringLiteral("请选择性别！"), Combo1},
    };
    // Modifying a record only checks that the name is not empty.
    c.modifyChecks = {{C::Required, txtname, QStringLiteral("姓名不能为空！"), txtname}};
    c.duplicateKeyMessage = QStringLiteral("编号重复！");
    // Column 1 is the ID-card column, so a repeated ID number gets its own message, apart from a
    // repeated 编号.
    c.otherDuplicates = {{1, txtID, QStringLiteral("身份证号重复！"), txtID}};

    openScreen();
}

void frmsalemanlogin::fillLists()
{
    Combo1->addItem(QStringLiteral("男"));
    Combo1->addItem(QStringLiteral("女"));
    // Leaves no gender selected, so the Choice check rejects an add until the user picks one.
    Combo1->setCurrentIndex(-1);
}

}  // namespace qv
