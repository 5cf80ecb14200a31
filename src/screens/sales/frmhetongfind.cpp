/*
 * Contract lookup screen: a criteria frame with four radio options, a contract grid and two
 * payment grids below it. On load and on each search, ScreenRecordset is opened on the 合同 table,
 * either all rows or only those matching the checked option. setgrid1 then sizes the grid,
 * setgridhead writes the titles and displaygrid hands the rows to the grid, and the recordset is
 * closed and released; those three helpers only work while it is open. Clicking a contract row
 * stores its number and unit, then fills gridyuding from 预计付款 by contract number and gridshiji
 * from 收款登记 by unit.
 */
#include "screens/sales/frmhetongfind.h"
#include "controls/datebox.h"
#include "core/appservices.h"
#include "core/db/currentdb.h"
#include "core/db/dberror.h"
#include "core/flexgrid.h"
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
    // A whole, finite value under 9.0e15 in size is passed as a qlonglong; anything else stays a
    // double. For example "12" gives the integer 12 and "12.5" gives the double 12.5.
    const double v = leadingNumber(text);
    if (std::isfinite(v) && v == std::floor(v) && std::fabs(v) < 9.0e15) return QVariant(qlonglong(v));
    return QVariant(v);
}

void layoutGrid(FlexGrid* g, int rows, int cols)
{
    // Sets columns before rows, makes the first column fixed, and gives every row and column the
    // same size in twips.
    g->setCols(cols);
    g->setFixedCols(1);
    g->setRows(rows);
    g->setRowHeightTwips(315);
    g->setAllColWidthsTwips(1300);
}

}  // namespace

frmhetongfind::frmhetongfind(QWidget* parent) : QWidget(parent)
{
    // Controls must exist before formLoad, which sizes and fills gridhetong.
    buildControls();
    formLoad();
}

void frmhetongfind::buildControls()
{
    setObjectName("frmhetongfind");
    setWindowTitle("合同查询");
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    setFixedSize(tw(9930), tw(7665));
    setScreenBackground(this);

    Frame1 = new QGroupBox("查询条件", this);
    Frame1->setObjectName("Frame1");
    Frame1->setGeometry(tw(360), tw(240), tw(7935), tw(1575));
    setScreenBackground(Frame1);

    // These builders all parent their widgets to Frame1, so the coordinates are relative to the
    // group box.
    const auto option = [this](const char* name, const QString& text, int x, int y, int w, int h) {
        auto* o = new QRadioButton(text, Frame1);
        o->setObjectName(name);
        o->setGeometry(tw(x), tw(y), tw(w), tw(h));
        return o;
    };
    const auto edit = [this](const char* name, int x, int y, int w, int h) {
        auto* t = new QLineEdit(Frame1);
        t->setObjectName(name);
        t->setGeometry(tw(x), tw(y), tw(w), tw(h));
        return t;
    };
    const auto date = [this](const char* name, int x, int y, int w, int h) {
        auto* d = new DateBox(Frame1);
        d->setObjectName(name);
        d->setDisplayFormat("yyyy/M/d");
        d->setCalendarPopup(true);
        // Both date boxes start at prompt()'s today, so a date search run before any change covers
        // that single day.
        d->setDate(prompt().today());
        d->setGeometry(tw(x), tw(y), tw(w), tw(h));
        return d;
    };
    Option1 = option("Option1", "合同编号", 240, 360, 1095, 255);
    txtnum = edit("txtnum", 1320, 360, 1215, 270);
    Option2 = option("Option2", "楼盘编号", 2640, 360, 1095, 255);
    txtloupannum = edit("txtloupannum", 3720, 360, 1215, 270);
    Option3 = option("Option3", "客户身份证号", 5040, 360, 1455, 255);
    txtID = edit("txtID", 6480, 360, 1335, 270);
    Option4 = option("Option4", "签订时间", 240, 840, 1095, 375);
    DTPicker1 = date("DTPicker1", 1320, 960, 1575, 255);
    Label1 = new QLabel("_______", Frame1);
    Label1->setObjectName("Label1");
    Label1->move(tw(3000), tw(960));
    Label1->adjustSize();
    DTPicker2 = date("DTPicker2", 3720, 960, 1695, 255);

    cmdfind = new QPushButton("查询", Frame1);
    cmdfind->setObjectName("cmdfind");
    cmdfind->setGeometry(tw(6240), tw(840), tw(1095), tw(375));
    cmdexit = new QPushButton("退出", this);
    cmdexit->setObjectName("cmdexit");
    cmdexit->setGeometry(tw(8640), tw(1200), tw(975), tw(375));

    const auto grid = [this](const char* name, int x, int y, int w, int h) {
        auto* g = new FlexGrid(this);
        g->setObjectName(name);
        g->setGeometry(tw(x), tw(y), tw(w), tw(h));
        return g;
    };
    gridhetong = grid("gridhetong", 360, 1920, 9375, 2895);
    Label2 = new QLabel("预定付款情况", this);
    Label2->setObjectName("Label2");
    Label2->move(tw(360), tw(5040));
    Label2->adjustSize();
    gridyuding = grid("gridyuding", 360, 5280, 4335, 2175);
    Label3 = new QLabel("实际付款情况", this);
    Label3->setObjectName("Label3");
    Label3->move(tw(5400), tw(5040));
    Label3->adjustSize();
    gridshiji = grid("gridshiji", 5400, 5280, 4335, 2175);
    // The payment grids start with only their title row until a contract is clicked.
    layoutGrid(gridyuding, 1, 3);
    layoutGrid(gridshiji, 1, 2);

    connect(cmdfind, &QPushButton::clicked, this, &frmhetongfind::cmdfindClick);
    connect(cmdexit, &QPushButton::clicked, this, &QWidget::close);
    connect(gridhetong, &FlexGrid::Click, this, &frmhetongfind::gridhetongClick);

    // Centres the fixed-size window on the primary screen's available area; it is skipped when
    // there is no primary screen.
    if (QScreen* s = QGuiApplication::primaryScreen()) move(s->availableGeometry().center() - rect().center());
}

void frmhetongfind::formLoad()
{
    try {
        ScreenRecordset = CurrentDb().OpenRecordset("select * from 合同", 1, 3);
        setgrid1();
        setgridhead();
        displaygrid();
        // Close runs only on success, but the reset below runs on both paths, so ScreenRecordset
        // never outlives formLoad.
        ScreenRecordset->Close();
    } catch (const std::exception& e) {
        msgBoxDefaultTitle(describe(e));
    }
    ScreenRecordset.reset();
}

void frmhetongfind::setgrid1()
{
    try {
        // One title row plus one row per record: 4 contracts give 5 rows. The 15 columns match the
        // titles in setgridhead and the fields in displaygrid.
        layoutGrid(gridhetong, ScreenRecordset->RecordCount() + 1, 15);
    } catch (const std::exception& e) {
        msgBoxDefaultTitle(describe(e));
    }
}

void frmhetongfind::setgridhead()
{
    static const char* heads[] = {"合同编号", "楼盘编号", "身份证号", "销售员编号", "单位价格",
                                  "折扣率", "现金折扣", "车位号", "车位价格", "地下室号",
                                  "地下室价格", "付款方式", "付款银行", "预签日期", "合同日期"};
    gridhetong->setRow(0);
    for (int c = 0; c < 15; ++c) gridhetong->setTextMatrix(0, c, QString::fromUtf8(heads[c]));
}

void frmhetongfind::displaygrid()
{
    try {
        // Every column is a stored field shown in its default text: the grid formats cells when drawn.
        auto source = std::make_shared<GridRowSource>();
        // Grid column c shows field c of the recordset, typed by that field's type.
        for (int c = 0; c < 15; ++c) {
            source->storedCol << c;
            source->types << ScreenRecordset->fieldType(c);
        }
        source->rows = ScreenRecordset->rows();
        gridhetong->setRowSource(source, ScreenRecordset->RecordCount());
    } catch (const std::exception& e) {
        msgBoxDefaultTitle(describe(e));
    }
}

void frmhetongfind::cmdfindClick()
{
    try {
        // The grid is emptied first. With no option checked the method returns here, so the grid
        // stays empty and no query runs.
        gridhetong->Clear();
        QString sql;
        QVariantList params;
        if (Option1->isChecked()) {
            sql = "select * from 合同 where 合同.Pct_ID = ?";
            // Only the contract number goes through numberParam; unit and ID-card numbers are
            // bound as the typed text.
            params << numberParam(txtnum->text());
        } else if (Option2->isChecked()) {
            sql = "select * from 合同 where 合同.Pct_houseID = ?";
            params << txtloupannum->text();
        } else if (Option3->isChecked()) {
            sql = "select * from 合同 where 合同.pct_buyerid = ?";
            params << txtID->text();
        } else if (Option4->isChecked()) {
            sql = "select * from 合同 where 合同.Pct_pactdate between ? and ?";
            // Both dates are bound as a between range, so contracts signed on either end date are
            // included.
            params << DTPicker1->date() << DTPicker2->date();
        } else {
            return;
        }
        ScreenRecordset = CurrentDb().OpenRecordset(sql, 1, 3, params);
        setgrid1();
        setgridhead();
        displaygrid();
        ScreenRecordset->Close();
        ScreenRecordset.reset();
    } catch (const std::exception& e) {
        // The reset releases a recordset that a failed step left open.
        ScreenRecordset.reset();
        msgBoxDefaultTitle(describe(e));
    }
}

void frmhetongfind::gridhetongClick()
{
    try {
        const int r = gridhetong->Row();
        // A grid holding only its title row has no contract to show, so any click reports "无相关纪录",
        // even a click on the title row.
        if (gridhetong->Rows() == 1) {
            msgBox("无相关纪录", vbExclamation, QString());
            return;
        }
        if (r < 1) return;   // the title row is no contract
        // Columns 0 and 1 hold the contract number and the unit number, in the order set by
        // setgridhead.
        SelectedContract = gridhetong->TextMatrix(r, 0);
        SelectedUnit = gridhetong->TextMatrix(r, 1);
        displaymingxi();
    } catch (const std::exception& e) {
        // A failure inside displaymingxi skips its own Close and reset calls, so both recordsets
        // are released here.
        planRecordset.reset();
        collectionRecordset.reset();
        msgBoxDefaultTitle(describe(e));
    }
}

void frmhetongfind::setgrid2()
{
    // Needs both recordsets open: each grid gets one title row plus one row per record.
    layoutGrid(gridyuding, planRecordset->RecordCount() + 1, 3);
    gridyuding->setRow(0);
    gridyuding->setTextMatrix(0, 0, "付款日期");
    gridyuding->setTextMatrix(0, 1, "付款金额");
    gridyuding->setTextMatrix(0, 2, "是否已付款");
    layoutGrid(gridshiji, collectionRecordset->RecordCount() + 1, 2);
    gridshiji->setRow(0);
    gridshiji->setTextMatrix(0, 0, "付款日期");
    gridshiji->setTextMatrix(0, 1, "付款金额");
}

void frmhetongfind::displaymingxi()
{
    auto& db = CurrentDb();
    // The plan rows are keyed by contract number, but the collection rows are keyed by the unit,
    // so every collection registered on that unit is shown.
    planRecordset = db.OpenRecordset("select * from 预计付款 where 预计付款.Add_pactid = ?", 1, 3,
                                     numberParam(SelectedContract));
    collectionRecordset = db.OpenRecordset("select * from 收款登记 where 收款登记.icm_houseID = ?", 1, 3, SelectedUnit);
    setgrid2();
    {
        // The batch lasts until the closing brace, so it covers only this loop.
        FlexGrid::Batch batch(*gridyuding);
        int k = 0;
        for (planRecordset->MoveFirst(); !planRecordset->Eof(); planRecordset->MoveNext()) {
            // k starts at 1 so row 0 keeps its titles; plan fields 1 to 3 fill the date, amount
            // and paid columns.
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
            // Collection fields 3 and 4 give the date and the amount.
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
