/*
 * Lists sales contracts in a query window: on opening every contract is loaded into gridhetong,
 * the 查询 button reloads it from the one criterion whose radio button is checked, and clicking a
 * contract row fills the two lower grids with its payment plan and the collections recorded for
 * its unit. The contract grid is filled by setgrid1, setgridhead and displaygrid in that order,
 * and all three read ScreenRecordset, which must be open when they run and is released right
 * after. The detail grids follow the same pattern in displaymingxi, with planRecordset and
 * collectionRecordset opened first, then setgrid2, then the row loops.
 */
#include "screens/sales/contractquery.h"
#include "controls/datebox.h"
#include "core/appservices.h"
#include "core/db/currentdb.h"
#include "core/db/dberror.h"
#include "core/flexgrid.h"
#include "core/gridheaders.h"
#include "core/prompt.h"
#include "model/values.h"

#include <QDateEdit>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>

#include <cmath>

namespace qv {

namespace {

// The contract number of a criterion or a clicked row: its leading-number value.
QVariant numberParam(const QString& text)
{
    // An integral finite value goes out as a qlonglong so the parameter binds as an integer, e.g.
    // 12.0 binds as 12; 12.5, or anything at or beyond the bound where a double stops holding
    // every integer exactly, stays a double.
    const double v = leadingNumber(text);
    if (std::isfinite(v) && v == std::floor(v) && std::fabs(v) < 9.0e15) return QVariant(qlonglong(v));
    return QVariant(v);
}

}  // namespace

ContractQuery::ContractQuery(QWidget* parent) : QWidget(parent)
{
    buildControls();
    // formLoad needs the grids that buildControls creates, so the order matters.
    formLoad();
}

void ContractQuery::buildControls()
{
    setObjectName("frmhetongfind");
    setWindowTitle("合同查询");
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    setFixedSize(tw(9930), tw(7665));
    setScreenBackground(this);

    Frame1 = place<QGroupBox>(this, "Frame1", 360, 240, 7935, 1575, "查询条件");
    setScreenBackground(Frame1);

    Option1 = place<QRadioButton>(Frame1, "Option1", 240, 360, 1095, 255, "合同编号");
    txtnum = place<QLineEdit>(Frame1, "txtnum", 1320, 360, 1215, 270);
    Option2 = place<QRadioButton>(Frame1, "Option2", 2640, 360, 1095, 255, "楼盘编号");
    txtloupannum = place<QLineEdit>(Frame1, "txtloupannum", 3720, 360, 1215, 270);
    Option3 = place<QRadioButton>(Frame1, "Option3", 5040, 360, 1455, 255, "客户身份证号");
    txtID = place<QLineEdit>(Frame1, "txtID", 6480, 360, 1335, 270);
    Option4 = place<QRadioButton>(Frame1, "Option4", 240, 840, 1095, 375, "签订时间");
    DTPicker1 = placeDateBox(Frame1, "DTPicker1", 1320, 960, 1575, 255);
    Label1 = placeAt<QLabel>(Frame1, "Label1", 3000, 960, "_______");
    DTPicker2 = placeDateBox(Frame1, "DTPicker2", 3720, 960, 1695, 255);

    cmdfind = place<QPushButton>(Frame1, "cmdfind", 6240, 840, 1095, 375, "查询");
    cmdexit = place<QPushButton>(this, "cmdexit", 8640, 1200, 975, 375, "退出");

    gridhetong = place<FlexGrid>(this, "gridhetong", 360, 1920, 9375, 2895);
    Label2 = placeAt<QLabel>(this, "Label2", 360, 5040, "预定付款情况");
    gridyuding = place<FlexGrid>(this, "gridyuding", 360, 5280, 4335, 2175);
    Label3 = placeAt<QLabel>(this, "Label3", 5400, 5040, "实际付款情况");
    gridshiji = place<FlexGrid>(this, "gridshiji", 5400, 5280, 4335, 2175);
    layoutGrid(*gridyuding, 1, 3);
    layoutGrid(*gridshiji, 1, 2);

    connect(cmdfind, &QPushButton::clicked, this, &ContractQuery::cmdfindClick);
    connect(cmdexit, &QPushButton::clicked, this, &QWidget::close);
    connect(gridhetong, &FlexGrid::Click, this, &ContractQuery::gridhetongClick);

    // Centres the window on the primary screen's available area; with no primary screen it stays
    // where Qt puts it.
    if (QScreen* s = QGuiApplication::primaryScreen()) move(s->availableGeometry().center() - rect().center());
}

void ContractQuery::formLoad()
{
    try {
        // Every contract is shown on opening; the three grid steps below all read this recordset.
        ScreenRecordset = CurrentDb().OpenRecordset("select * from 合同");
        setgrid1();
        setgridhead();
        displaygrid();
        ScreenRecordset->Close();
    } catch (const std::exception& e) {
        msgBoxDefaultTitle(describe(e));
    }
    // Runs after both the normal path and a caught failure, so the recordset is released even when
    // Close was never reached.
    ScreenRecordset.reset();
}

void ContractQuery::setgrid1()
{
    try {
        // One title row plus one row per record, e.g. 3 contracts give 4 rows; an empty result
        // leaves only the title row. The 15 columns match the 15 headings in setgridhead.
        layoutGrid(*gridhetong, ScreenRecordset->RecordCount() + 1, 15);
    } catch (const std::exception& e) {
        msgBoxDefaultTitle(describe(e));
    }
}

void ContractQuery::setgridhead()
{
    static const char* heads[] = {"合同编号", "楼盘编号", "身份证号", "销售员编号", "单位价格",
                                  "折扣率", "现金折扣", "车位号", "车位价格", "地下室号",
                                  "地下室价格", "付款方式", "付款银行", "预签日期", "合同日期"};
    gridhetong->setRow(0);
    for (int c = 0; c < 15; ++c) gridhetong->setTextMatrix(0, c, QString::fromUtf8(heads[c]));
}

void ContractQuery::displaygrid()
{
    try {
        // Every column is a stored field shown in its default text: the grid formats cells when drawn.
        auto source = std::make_shared<GridRowSource>();
        // Grid column c shows field c of the record, so the table must supply at least 15 fields
        // in this order.
        for (int c = 0; c < 15; ++c) {
            source->storedCol << c;
            source->types << ScreenRecordset->fieldType(c);
        }
        source->rows = ScreenRecordset->rows();
        // The grid takes its rows from the source for the given record count, not by per-cell
        // setTextMatrix calls as in the detail grids.
        gridhetong->setRowSource(source, ScreenRecordset->RecordCount());
    } catch (const std::exception& e) {
        msgBoxDefaultTitle(describe(e));
    }
}

void ContractQuery::cmdfindClick()
{
    try {
        // Cleared before the criterion is checked, so with no radio button selected the grid is
        // simply left empty.
        gridhetong->Clear();
        QString sql;
        QVariantList params;
        if (Option1->isChecked()) {
            sql = "select * from 合同 where 合同.Pct_ID = ?";
            // The contract number is bound as a number, while the unit and the ID card number
            // below are bound as the typed text.
            params << numberParam(txtnum->text());
        } else if (Option2->isChecked()) {
            sql = "select * from 合同 where 合同.Pct_houseID = ?";
            params << txtloupannum->text();
        } else if (Option3->isChecked()) {
            sql = "select * from 合同 where 合同.pct_buyerid = ?";
            params << txtID->text();
        } else if (Option4->isChecked()) {
            sql = "select * from 合同 where 合同.Pct_pactdate between ? and ?";
            // BETWEEN includes both dates; a start later than the end yields no rows.
            params << DTPicker1->date() << DTPicker2->date();
        } else {
            return;
        }
        ScreenRecordset = CurrentDb().OpenRecordset(sql, params);
        setgrid1();
        setgridhead();
        displaygrid();
        ScreenRecordset->Close();
        ScreenRecordset.reset();
    } catch (const std::exception& e) {
        // Drops any recordset left open by a failure inside the grid steps, so the next query
        // starts clean.
        ScreenRecordset.reset();
        msgBoxDefaultTitle(describe(e));
    }
}

void ContractQuery::gridhetongClick()
{
    try {
        const int r = gridhetong->Row();
        // A grid with only its title row means the last query found nothing, so a click reports
        // that instead of reading a row.
        if (gridhetong->Rows() == 1) {
            msgBox("无相关纪录", vbExclamation, QString());
            return;
        }
        if (r < 1) return;   // the title row is no contract
        // Columns 0 and 1 hold the contract number and the unit number, per the headings.
        SelectedContract = gridhetong->TextMatrix(r, 0);
        SelectedUnit = gridhetong->TextMatrix(r, 1);
        displaymingxi();
    } catch (const std::exception& e) {
        // displaymingxi leaves both recordsets open when it throws, so they are released here.
        planRecordset.reset();
        collectionRecordset.reset();
        msgBoxDefaultTitle(describe(e));
    }
}

void ContractQuery::setgrid2()
{
    // Title row plus one row per plan record, in three columns; the collections grid below gets
    // two. Both recordsets must already be open.
    layoutGrid(*gridyuding, planRecordset->RecordCount() + 1, 3);
    gridyuding->setRow(0);
    setHeaderRow(*gridyuding, planGridHeaders());
    layoutGrid(*gridshiji, collectionRecordset->RecordCount() + 1, 2);
    gridshiji->setRow(0);
    setHeaderRow(*gridshiji, receivedGridHeaders());
}

void ContractQuery::displaymingxi()
{
    auto& db = CurrentDb();
    planRecordset = db.OpenRecordset("select * from 预计付款 where 预计付款.Add_pactid = ?", numberParam(SelectedContract));
    // Collections are matched by unit, not by contract, so every collection recorded for that unit
    // appears.
    collectionRecordset = db.OpenRecordset("select * from 收款登记 where 收款登记.icm_houseID = ?", SelectedUnit);
    setgrid2();
    {
        FlexGrid::Batch batch(*gridyuding);
        int k = 0;
        // k starts at row 1 below the title row and counts up to RecordCount, which setgrid2 used
        // to size the grid. Plan fields 1 to 3 fill the three columns.
        for (planRecordset->MoveFirst(); !planRecordset->Eof(); planRecordset->MoveNext()) {
            ++k;
            gridyuding->setTextMatrix(k, 0, planRecordset->text(1));
            gridyuding->setTextMatrix(k, 1, planRecordset->text(2));
            gridyuding->setTextMatrix(k, 2, planRecordset->text(3));
        }
    }
    {
        FlexGrid::Batch batch(*gridshiji);
        int k = 0;
        for (collectionRecordset->MoveFirst(); !collectionRecordset->Eof(); collectionRecordset->MoveNext()) {
            ++k;
            gridshiji->setTextMatrix(k, 0, collectionRecordset->text(3));
            gridshiji->setTextMatrix(k, 1, collectionRecordset->text(4));
        }
    }
    planRecordset->Close();
    collectionRecordset->Close();
    planRecordset.reset();
    collectionRecordset.reset();
}

}  // namespace qv
