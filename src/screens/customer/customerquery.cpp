/*
 * Builds the customer lookup dialog: a group box holding four radio-button criteria, each with a
 * text box, plus find and exit buttons, with a results grid below. The constructor passes the
 * grid, the whole-table SQL, the column headers and one parameterised query per criterion to a
 * QueryScreen. The find button drives that QueryScreen. Each criterion's params lambda reads its
 * text box when a search runs, not when the dialog is built. open() is called only after the
 * buttons are connected.
 */
#include "screens/customer/customerquery.h"
#include "core/flexgrid.h"
#include "core/gridheaders.h"
#include "core/queryscreen.h"
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

namespace qv {

CustomerQuery::CustomerQuery(QWidget* parent) : QDialog(parent)
{
    setupQueryWindow(this, QStringLiteral("客户资料查询"), 8775, 7890);

    Frame1 = place<QGroupBox>(this, "Frame1", 240, 240, 8175, 1335, QStringLiteral("查找条件"));
    OptionID = place<QRadioButton>(Frame1, "OptionID", 360, 240, 1095, 375, QStringLiteral("身份证号"));
    txtID = place<QLineEdit>(Frame1, "txtID", 1560, 240, 1335, 375);
    Optionname = place<QRadioButton>(Frame1, "Optionname", 360, 720, 1215, 495, QStringLiteral("客户姓名"));
    txtname = place<QLineEdit>(Frame1, "txtname", 1560, 840, 1335, 375);
    Optioncell = place<QRadioButton>(Frame1, "Optioncell", 3240, 240, 855, 375, QStringLiteral("手机号"));
    txtcell = place<QLineEdit>(Frame1, "txtcell", 4200, 240, 1335, 375);
    Optioncar = place<QRadioButton>(Frame1, "Optioncar", 3240, 720, 975, 375, QStringLiteral("车牌号"));
    txtcard = place<QLineEdit>(Frame1, "txtcard", 4200, 720, 1335, 375);
    Command1 = place<QPushButton>(Frame1, "Command1", 6600, 240, 1095, 375, QStringLiteral("查询"));
    Command3 = place<QPushButton>(Frame1, "Command3", 6600, 840, 1095, 375, QStringLiteral("退出"));
    gridkehu = place<FlexGrid>(this, "gridkehu", 240, 1680, 8175, 5640);
    // As the dialog's default button, the query button is pressed by Enter in any of the text
    // boxes.
    Command1->setDefault(true);

    QuerySetup s;
    s.grid = gridkehu;
    s.colWidthTwips = 1500;
    s.allSql = QStringLiteral("select * from 客户资料");
    s.columns = QueryColumn::fields(customerGridHeaders());
    // Exact matches on the text as typed.
    s.criteria = {
        {.option = OptionID, .sql = "select * from 客户资料 where Hon_ID = ?",
         .params = [this] { return QVariantList{typedText(txtID)}; }},
        {.option = Optionname, .sql = "select * from 客户资料 where Hon_name = ?",
         .params = [this] { return QVariantList{typedText(txtname)}; }},
        {.option = Optioncell, .sql = "select * from 客户资料 where Hon_handset = ?",
         .params = [this] { return QVariantList{typedText(txtcell)}; }},
        {.option = Optioncar, .sql = "select * from 客户资料 where Hon_carcode = ?",
         .params = [this] { return QVariantList{typedText(txtcard)}; }},
    };
    // s is moved into the QueryScreen and must not be used after this line.
    query_ = std::make_unique<QueryScreen>(std::move(s));

    // The lambda goes through query_, which the dialog owns, so the connection cannot outlive it.
    connect(Command1, &QPushButton::clicked, this, [this] { query_->find(); });
    connect(Command3, &QPushButton::clicked, this, &QWidget::close);
    query_->open();
}

// Defined here, where QueryScreen is a complete type, so the unique_ptr can delete it; the header
// only forward-declares it.
CustomerQuery::~CustomerQuery() = default;

}  // namespace qv
