#include "screens/sales/salespersonquery.h"
#include "core/db/recordset.h"
#include "core/db/dberror.h"
#include "core/flexgrid.h"
#include "core/gridheaders.h"
#include "core/queryscreen.h"
#include "model/values.h"
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

namespace qv {

namespace {
// What reading the building area of a unit type that no longer exists reports (an empty recordset).
const QString kNoCurrentRecord =
    QStringLiteral("BOF 或 EOF 中有一个是“真”，或者当前记录已被删除，所需的操作要求一个当前的记录。");
const QString kInvalidNull = QStringLiteral("无效使用 Null");

QString contractCount(const Recordset& rs) { return QString::number(rs.value(10).toLongLong()); }

// A contract whose unit exists but whose unit type does not (or whose price or area is null) cannot
// be valued: the salesperson's row stops before the amount, as it always did.
QString contractAmount(const Recordset& rs)
{
    if (rs.value(12).toLongLong() > 0) throw DbError(kNoCurrentRecord);
    if (rs.value(13).toLongLong() > 0) throw DbError(kInvalidNull);
    return doubleText(rs.value(11).toDouble());
}
}  // namespace

QString SalespersonQuery::staffSql(const QString& where)
{
    // One statement for the whole list: the contracts are joined with their units and unit types and
    // grouped per salesperson, instead of two queries per salesperson and one per contract.
    return QStringLiteral(
               "select 售楼人员.*, coalesce(t.contracts, 0) as contractcount, "
               "coalesce(t.amount, 0) as contractamount, coalesce(t.notype, 0) as missingtype, "
               "coalesce(t.nullvalue, 0) as nullvalue from 售楼人员 left join ("
               "select 合同.Pct_salesID as salesid, count(*) as contracts, "
               "sum(cast(户型.Hst_buildarea as double precision) * cast(合同.Pct_price as double precision)) as amount, "
               "sum(case when 楼盘.hos_id is not null and 户型.Hst_ID is null then 1 else 0 end) as notype, "
               "sum(case when 楼盘.hos_id is not null and (合同.Pct_price is null or "
               "(户型.Hst_ID is not null and 户型.Hst_buildarea is null)) then 1 else 0 end) as nullvalue "
               "from 合同 left join 楼盘 on 合同.Pct_houseID = 楼盘.hos_id "
               "left join 户型 on 楼盘.hos_hstid = 户型.Hst_ID "
               "group by 合同.Pct_salesID) t on t.salesid = 售楼人员.Sal_ID ")
           + where + QStringLiteral(" order by 售楼人员.Sal_ID");
}

SalespersonQuery::SalespersonQuery(QWidget* parent) : QDialog(parent)
{
    setupQueryWindow(this, QStringLiteral("销售人员查询"), 7965, 5400);

    Frame1 = place<QGroupBox>(this, "Frame1", 240, 0, 6495, 975, QStringLiteral("查询条件"));
    Option1 = place<QRadioButton>(Frame1, "Option1", 120, 360, 735, 375, QStringLiteral("编号"));
    txtnum = place<QLineEdit>(Frame1, "txtnum", 840, 360, 1335, 330);
    Option2 = place<QRadioButton>(Frame1, "Option2", 2640, 360, 735, 375, QStringLiteral("姓名"));
    txtname = place<QLineEdit>(Frame1, "txtname", 3360, 360, 1335, 330);
    cmdfind = place<QPushButton>(this, "cmdfind", 6840, 120, 975, 375, QStringLiteral("查询"));
    cmdexit = place<QPushButton>(this, "cmdexit", 6840, 600, 975, 375, QStringLiteral("退出"));
    MSHFlexGrid1 = place<FlexGrid>(this, "MSHFlexGrid1", 240, 1080, 7575, 3795);
    cmdfind->setDefault(true);

    QuerySetup s;
    s.grid = MSHFlexGrid1;
    s.colWidthTwips = 1300;
    s.allSql = staffSql(QString());
    s.columns = QueryColumn::fields(salespersonGridHeaders());
    s.columns.push_back({.header = "合同数量", .cell = contractCount});
    s.columns.push_back({.header = "合同金额", .cell = contractAmount});
    s.criteria = {
        {.option = Option1, .sql = staffSql("where 售楼人员.Sal_ID = ?"),
         .params = [this] { return QVariantList{typedText(txtnum)}; }},
        {.option = Option2, .sql = staffSql("where 售楼人员.Sal_name = ?"),
         .params = [this] { return QVariantList{typedText(txtname)}; }},
    };
    query_ = std::make_unique<QueryScreen>(std::move(s));

    connect(cmdfind, &QPushButton::clicked, this, [this] { query_->find(); });
    connect(cmdexit, &QPushButton::clicked, this, &QWidget::close);
    query_->open();
}

SalespersonQuery::~SalespersonQuery() = default;

}  // namespace qv
