/*
 * A dialog for searching the unit-type table. A group box holds three radio-button criteria and
 * the search, all-rows and exit buttons, and a grid below it shows the results; every widget is
 * placed in twips. The grid, the columns, the parameterised statements and the combo filler are
 * collected in a QuerySetup and moved into a QueryScreen. The buttons then forward to that
 * QueryScreen. Its open() is called last, once the buttons are connected.
 */
#include "screens/property/Frmbuildingstylefind.h"
#include "core/db/recordset.h"
#include "core/db/dberror.h"
#include "core/flexgrid.h"
#include "core/queryscreen.h"
#include "model/values.h"
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

namespace qv {

namespace {
// Handed to the query screen as its all-rows statement.
const QString kAll = QStringLiteral("select * from 户型");

// Building area minus inner area, both widened to double first: 89.9 and 70.3 give 19.5999984741211.
double sharedArea(const Row& row)
{
    // A null in either area column raises a DbError with its message instead of giving a number.
    if (row.isNull(1) || row.isNull(2)) throw DbError(QStringLiteral("无效使用 Null"));
    return double(float(row.value(1).toDouble())) - double(float(row.value(2).toDouble()));
}
}  // namespace

Frmbuildingstylefind::Frmbuildingstylefind(QWidget* parent) : QDialog(parent)
{
    // Caption and window size in twips.
    setupQueryWindow(this, QStringLiteral("户型查询"), 9285, 7245);

    Frame1 = new QGroupBox(QStringLiteral("查询条件"), this);
    placeTwips(Frame1, "Frame1", 240, 120, 8655, 1335);
    Option1 = new QRadioButton(QStringLiteral("户型编号"), Frame1);
    placeTwips(Option1, "Option1", 240, 330, 1215, 375);
    txthuxingnum = new QLineEdit(Frame1);
    placeTwips(txthuxingnum, "txthuxingnum", 1440, 330, 1335, 330);
    Option2 = new QRadioButton(QStringLiteral("建筑面积"), Frame1);
    placeTwips(Option2, "Option2", 3120, 330, 1215, 375);
    txtmianji1 = new QLineEdit(Frame1);
    placeTwips(txtmianji1, "txtmianji1", 4320, 330, 975, 330);
    Label1 = new QLabel(QStringLiteral("----"), Frame1);
    placeTwips(Label1, "Label1", 5340, 330, 495, 330);
    txtmianji2 = new QLineEdit(Frame1);
    placeTwips(txtmianji2, "txtmianji2", 5880, 330, 975, 330);
    Label2 = new QLabel(QStringLiteral("平方米"), Frame1);
    placeTwips(Label2, "Label2", 6960, 330, 855, 330);
    Option3 = new QRadioButton(QStringLiteral("户型结构"), Frame1);
    placeTwips(Option3, "Option3", 240, 840, 1215, 375);
    Combo1 = new QComboBox(Frame1);
    placeTwips(Combo1, "Combo1", 1440, 840, 1335, 330);
    cmdfind = new QPushButton(QStringLiteral("查询"), Frame1);
    placeTwips(cmdfind, "cmdfind", 4320, 810, 1095, 375);
    cmdall = new QPushButton(QStringLiteral("所有"), Frame1);
    placeTwips(cmdall, "cmdall", 5520, 810, 1095, 375);
    cmdexit = new QPushButton(QStringLiteral("退出"), Frame1);
    placeTwips(cmdexit, "cmdexit", 6720, 810, 1095, 375);
    gridhuxing = new FlexGrid(this);
    placeTwips(gridhuxing, "gridhuxing", 240, 1560, 8655, 5010);
    // As the default button, the search button is pressed by Enter from any of the line edits.
    cmdfind->setDefault(true);

    QuerySetup s;
    s.grid = gridhuxing;
    s.colWidthTwips = 1300;
    s.allSql = kAll;
    // Each field column shows the row column whose index it gives, so the picture column (5) comes
    // before the description (4). The computed column is given two callables that both run
    // sharedArea; the second turns the area into text and is exported as a number.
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
    // Each criterion ties a radio button to a statement whose ? marks are filled, in order, from
    // the values its lambda returns when the search is run.
    s.criteria = {
        {Option1, "select * from 户型 where Hst_ID = ?", [this] { return QVariantList{typedText(txthuxingnum)}; }},
        // Whole-number bounds (half to even), both ends included.
        {Option2, "select * from 户型 where Hst_buildarea between ? and ?",
         [this] { return QVariantList{shortValue(txtmianji1->text()), shortValue(txtmianji2->text())}; }},
        {Option3, "select * from 户型 where Hst_type = ?", [this] { return QVariantList{typedText(Combo1)}; }},
    };
    s.fillCombos = [this] {
        Combo1->addItems({"二室二厅", "一室二厅", "一室二厅", "复    式", "三室二厅"});
        // Index -1 leaves no layout chosen after the list is filled.
        Combo1->setCurrentIndex(-1);
    };
    // s is moved into the QueryScreen and must not be used after this point.
    query_ = std::make_unique<QueryScreen>(std::move(s));

    // The button lambdas call through query_, so they are connected only once it exists.
    connect(cmdfind, &QPushButton::clicked, this, [this] { query_->find(); });
    connect(cmdall, &QPushButton::clicked, this, [this] { query_->listAll(); });
    connect(cmdexit, &QPushButton::clicked, this, &QWidget::close);
    query_->open();
}

Frmbuildingstylefind::~Frmbuildingstylefind() = default;

}  // namespace qv
