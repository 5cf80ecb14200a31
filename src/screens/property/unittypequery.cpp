/*
 * Builds the 户型 query dialog: it places the criteria widgets and the grid, then hands a QuerySetup
 * to a QueryScreen that runs the queries. Each radio button is paired with one parameterised
 * statement, and its parameters are read from the widgets only when the query runs. 查询 calls find,
 * and 所有 calls listAll with the unfiltered statement. The shared area is not stored; it is worked
 * out for each row from columns 1 and 2. The setup must be complete before the QueryScreen is
 * made, because it is moved into it, and open is called last.
 */
#include "screens/property/unittypequery.h"
#include "core/db/recordset.h"
#include "core/db/dberror.h"
#include "core/flexgrid.h"
#include "core/queryscreen.h"
#include "model/choicelists.h"
#include "model/values.h"
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

namespace qv {

namespace {
const QString kAll = QStringLiteral("select * from 户型");

// Building area minus inner area, both widened to double first: 89.9 and 70.3 give 19.5999984741211.
double sharedArea(const Row& row)
{
    // A Null in either area stops the row with a DbError instead of producing a number.
    if (row.isNull(1) || row.isNull(2)) throw DbError(QStringLiteral("无效使用 Null"));
    return double(float(row.value(1).toDouble())) - double(float(row.value(2).toDouble()));
}
}  // namespace

UnitTypeQuery::UnitTypeQuery(QWidget* parent) : QDialog(parent)
{
    setupQueryWindow(this, QStringLiteral("户型查询"), 9285, 7245);

    Frame1 = place<QGroupBox>(this, "Frame1", 240, 120, 8655, 1335, QStringLiteral("查询条件"));
    Option1 = place<QRadioButton>(Frame1, "Option1", 240, 330, 1215, 375, QStringLiteral("户型编号"));
    txthuxingnum = place<QLineEdit>(Frame1, "txthuxingnum", 1440, 330, 1335, 330);
    Option2 = place<QRadioButton>(Frame1, "Option2", 3120, 330, 1215, 375, QStringLiteral("建筑面积"));
    txtmianji1 = place<QLineEdit>(Frame1, "txtmianji1", 4320, 330, 975, 330);
    Label1 = place<QLabel>(Frame1, "Label1", 5340, 330, 495, 330, QStringLiteral("----"));
    txtmianji2 = place<QLineEdit>(Frame1, "txtmianji2", 5880, 330, 975, 330);
    Label2 = place<QLabel>(Frame1, "Label2", 6960, 330, 855, 330, QStringLiteral("平方米"));
    Option3 = place<QRadioButton>(Frame1, "Option3", 240, 840, 1215, 375, QStringLiteral("户型结构"));
    Combo1 = place<QComboBox>(Frame1, "Combo1", 1440, 840, 1335, 330);
    cmdfind = place<QPushButton>(Frame1, "cmdfind", 4320, 810, 1095, 375, QStringLiteral("查询"));
    cmdall = place<QPushButton>(Frame1, "cmdall", 5520, 810, 1095, 375, QStringLiteral("所有"));
    cmdexit = place<QPushButton>(Frame1, "cmdexit", 6720, 810, 1095, 375, QStringLiteral("退出"));
    gridhuxing = place<FlexGrid>(this, "gridhuxing", 240, 1560, 8655, 5010);
    cmdfind->setDefault(true);

    QuerySetup s;
    s.grid = gridhuxing;
    s.colWidthTwips = 1300;
    s.allSql = kAll;
    // The grid order differs from the table order: the computed shared area sits fourth, and
    // stored columns 5 (picture) and 4 (description) are swapped at the end.
    s.columns = {
        QueryColumn::field("户型编号", 0),
        QueryColumn::field("建筑面积", 1),
        QueryColumn::field("套内面积", 2),
        QueryColumn::computed(
            "分摊面积", [](const Row& r) { sharedArea(r); }, [](const Row& r) { return doubleText(sharedArea(r)); })
            .as(ExportKind::Number),
        QueryColumn::field("户型", 3),
        QueryColumn::field("图片", 5),
        QueryColumn::field("户型简介", 4),
    };
    s.criteria = {
        {.option = Option1, .sql = "select * from 户型 where Hst_ID = ?",
         .params = [this] { return QVariantList{typedText(txthuxingnum)}; }},
        // Whole-number bounds (half to even), both ends included.
        {.option = Option2, .sql = "select * from 户型 where Hst_buildarea between ? and ?",
         .params = [this] { return QVariantList{shortValue(txtmianji1->text()), shortValue(txtmianji2->text())}; }},
        {.option = Option3, .sql = "select * from 户型 where Hst_type = ?",
         .params = [this] { return QVariantList{typedText(Combo1)}; }},
    };
    s.fillCombos = [this] {
        Combo1->addItems(unitLayoutChoices());
        // No layout is preselected, so the combo starts empty until the user picks one.
        Combo1->setCurrentIndex(-1);
    };
    // s is moved here, so nothing below may read it; the lambdas it holds capture only this.
    query_ = std::make_unique<QueryScreen>(std::move(s));

    connect(cmdfind, &QPushButton::clicked, this, [this] { query_->find(); });
    connect(cmdall, &QPushButton::clicked, this, [this] { query_->listAll(); });
    connect(cmdexit, &QPushButton::clicked, this, &QWidget::close);
    query_->open();
}

UnitTypeQuery::~UnitTypeQuery() = default;

}  // namespace qv
