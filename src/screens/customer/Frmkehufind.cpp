/*
 * A customer search dialog in which four radio buttons each pair a parameterised exact-match query
 * on 客户资料 with one text box, and the results fill the grid. The constructor lays out the controls
 * with placeTwips and fills a QuerySetup with twelve headers, each mapped to a column index 0 to
 * 11. It also sets the select-all query and the four criteria, then hands the setup to
 * QueryScreen. The criteria lambdas read their boxes only when a search runs. 查询 calls find, and
 * open is called after the buttons are connected.
 */
#include "screens/customer/Frmkehufind.h"
#include "core/flexgrid.h"
#include "core/queryscreen.h"
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

namespace qv {

Frmkehufind::Frmkehufind(QWidget* parent) : QDialog(parent)
{
    setupQueryWindow(this, QStringLiteral("客户资料查询"), 8775, 7890);

    Frame1 = new QGroupBox(QStringLiteral("查找条件"), this);
    placeTwips(Frame1, "Frame1", 240, 240, 8175, 1335);
    OptionID = new QRadioButton(QStringLiteral("身份证号"), Frame1);
    placeTwips(OptionID, "OptionID", 360, 240, 1095, 375);
    txtID = new QLineEdit(Frame1);
    placeTwips(txtID, "txtID", 1560, 240, 1335, 375);
    Optionname = new QRadioButton(QStringLiteral("客户姓名"), Frame1);
    placeTwips(Optionname, "Optionname", 360, 720, 1215, 495);
    txtname = new QLineEdit(Frame1);
    placeTwips(txtname, "txtname", 1560, 840, 1335, 375);
    Optioncell = new QRadioButton(QStringLiteral("手机号"), Frame1);
    placeTwips(Optioncell, "Optioncell", 3240, 240, 855, 375);
    txtcell = new QLineEdit(Frame1);
    placeTwips(txtcell, "txtcell", 4200, 240, 1335, 375);
    Optioncar = new QRadioButton(QStringLiteral("车牌号"), Frame1);
    placeTwips(Optioncar, "Optioncar", 3240, 720, 975, 375);
    txtcard = new QLineEdit(Frame1);
    placeTwips(txtcard, "txtcard", 4200, 720, 1335, 375);
    Command1 = new QPushButton(QStringLiteral("查询"), Frame1);
    placeTwips(Command1, "Command1", 6600, 240, 1095, 375);
    Command3 = new QPushButton(QStringLiteral("退出"), Frame1);
    placeTwips(Command3, "Command3", 6600, 840, 1095, 375);
    gridkehu = new FlexGrid(this);
    placeTwips(gridkehu, "gridkehu", 240, 1680, 8175, 5640);
    // Pressing Enter in a search box runs the search.
    Command1->setDefault(true);

    QuerySetup s;
    s.grid = gridkehu;
    s.colWidthTwips = 1500;
    s.allSql = QStringLiteral("select * from 客户资料");
    const char* headers[] = {"身份证号", "姓名", "性别", "电话", "手机", "职业",
                             "出生日期", "电子邮件", "车牌号", "邮编", "通信地址", "备注"};
    // Header c is tied to column index c, so the header order must follow the column order of the
    // query result.
    for (int c = 0; c < 12; ++c) s.columns.push_back(QueryColumn::field(QString::fromUtf8(headers[c]), c));
    // Exact matches on the text as typed.
    s.criteria = {
        {OptionID, "select * from 客户资料 where Hon_ID = ?", [this] { return QVariantList{typedText(txtID)}; }},
        {Optionname, "select * from 客户资料 where Hon_name = ?", [this] { return QVariantList{typedText(txtname)}; }},
        {Optioncell, "select * from 客户资料 where Hon_handset = ?", [this] { return QVariantList{typedText(txtcell)}; }},
        {Optioncar, "select * from 客户资料 where Hon_carcode = ?", [this] { return QVariantList{typedText(txtcard)}; }},
    };
    // QueryScreen takes over the setup; its lambdas capture this and read the text boxes at search
    // time.
    query_ = std::make_unique<QueryScreen>(std::move(s));

    connect(Command1, &QPushButton::clicked, this, [this] { query_->find(); });
    // 退出 closes the dialog without any check.
    connect(Command3, &QPushButton::clicked, this, &QWidget::close);
    query_->open();
}

Frmkehufind::~Frmkehufind() = default;

}  // namespace qv
