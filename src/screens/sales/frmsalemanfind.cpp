#include "screens/sales/frmsalemanfind.h"
#include "core/db/recordset.h"
#include "core/db/dberror.h"
#include "core/flexgrid.h"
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

QString frmsalemanfind::staffSql(const QString& where)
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

frmsalemanfind::frmsalemanfind(QWidget* parent) : QDialog(parent)
{
    setupQueryWindow(this, QStringLiteral("销售人员查询"), 7965, 5400);

    Frame1 = new QGroupBox(QStringLiteral("查询条件"), this);
    placeTwips(Frame1, "Frame1", 240, 0, 6495, 975);
    Option1 = new QRadioButton(QStringLiteral("编号"), Frame1);
    placeTwips(Option1, "Option1", 120, 360, 735, 375);
    txtnum = new QLineEdit(Frame1);
    placeTwips(txtnum, "txtnum", 840, 360, 1335, 330);
    Option2 = new QRadioButton(QStringLiteral("姓名"), Frame1);
    placeTwips(Option2, "Option2", 2640, 360, 735, 375);
    txtname = new QLineEdit(Frame1);
    placeTwips(txtname, "txtname", 3360, 360, 1335, 330);
    cmdfind = new QPushButton(QStringLiteral("查询"), this);
    placeTwips(cmdfind, "cmdfind", 6840, 120, 975, 375);
    cmdexit = new QPushButton(QStringLiteral("退出"), this);
    placeTwips(cmdexit, "cmdexit", 6840, 600, 975, 375);
    MSHFlexGrid1 = new FlexGrid(this);
    placeTwips(MSHFlexGrid1, "MSHFlexGrid1", 240, 1080, 7575, 3795);
    cmdfind->setDefault(true);

    QuerySetup s;
    s.grid = MSHFlexGrid1;
    s.colWidthTwips = 1300;
    s.allSql = staffSql(QString());
    const char* headers[] = {"编号", "身份证号", "姓名", "性别", "出生日期", "电话", "手机", "电子邮件", "邮编", "通信地址"};
    for (int c = 0; c < 10; ++c) s.columns.push_back(QueryColumn::field(QString::fromUtf8(headers[c]), c));
    s.columns.push_back({"合同数量", contractCount});
    s.columns.push_back({"合同金额", contractAmount});
    s.criteria = {
        {Option1, staffSql("where 售楼人员.Sal_ID = ?"), [this] { return QVariantList{typedText(txtnum)}; }},
        {Option2, staffSql("where 售楼人员.Sal_name = ?"), [this] { return QVariantList{typedText(txtname)}; }},
    };
    query_ = std::make_unique<QueryScreen>(std::move(s));

    connect(cmdfind, &QPushButton::clicked, this, [this] { query_->find(); });
    connect(cmdexit, &QPushButton::clicked, this, &QWidget::close);
    query_->open();
}

frmsalemanfind::~frmsalemanfind() = default;

}  // namespace qv
