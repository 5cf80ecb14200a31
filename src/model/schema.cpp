#include "model/schema.h"
#include <QHash>

namespace qv {

namespace {
using T = ValueType;
QVector<TableDef> makeTables()
{
    return {
        {"户型",
         {{"Hst_ID", T::Text}, {"Hst_buildarea", T::Single}, {"Hst_usearea", T::Single},
          {"Hst_type", T::Text}, {"Hst_memo", T::Text, true}, {"Hst_picture", T::Text}},
         "Hst_ID"},
        {"楼盘", {{"hos_id", T::Text}, {"hos_hstid", T::Text}, {"hos_price", T::Currency}}, "hos_id"},
        {"客户资料",
         {{"Hon_ID", T::Text}, {"Hon_name", T::Text}, {"Hon_sex", T::Text},
          {"Hon_tel", T::Text, true}, {"Hon_handset", T::Text, true}, {"Hon_duty", T::Text, true},
          {"Hon_birthday", T::Date}, {"Hon_email", T::Text, true}, {"Hon_carcode", T::Text, true},
          {"Hon_zip", T::Text, true}, {"Hon_addr", T::Text, true}, {"Hon_memo", T::Text, true}},
         "Hon_ID"},
        {"售楼人员",
         {{"Sal_ID", T::Text}, {"Sal_idcard", T::Text}, {"Sal_name", T::Text}, {"Sal_sex", T::Text},
          {"Sal_birthday", T::Date}, {"Sal_tel", T::Text, true}, {"Sal_handset", T::Text, true},
          {"Sal_email", T::Text, true}, {"Sal_zip", T::Text, true}, {"Sal_addr", T::Text, true}},
         "Sal_ID"},
        // Pct_baseprice is text: signing stores the box only when filled, amending hands the
        // box over even when empty; a text column takes both without a conversion failure.
        // Pct_extra only keeps the join positions; nothing reads or writes it.
        {"合同",
         {{"Pct_ID", T::Integer}, {"Pct_houseID", T::Text}, {"pct_buyerid", T::Text},
          {"Pct_salesID", T::Text}, {"Pct_price", T::Currency}, {"Pct_discount", T::Single, true},
          {"Pct_cashdiscount", T::Currency}, {"Pct_parkno", T::Text, true},
          {"Pct_parkprice", T::Currency, true}, {"Pct_baseno", T::Text, true},
          {"Pct_baseprice", T::Text, true}, {"Pct_paymode", T::Text}, {"Pct_bank", T::Text, true},
          {"Pct_presigndate", T::Date}, {"Pct_pactdate", T::Date}, {"Pct_extra", T::Text, true}},
         "Pct_ID"},
        {"预计付款",
         {{"Add_pactid", T::Integer}, {"Add_date", T::Date}, {"Add_money", T::Currency},
          {"Add_paid", T::Text}},
         ""},
        {"收款登记",
         {{"icm_ID", T::Text}, {"icm_pactid", T::Integer}, {"icm_houseID", T::Text},
          {"icm_date", T::Date}, {"icm_money", T::Currency}, {"icm_paymode", T::Text},
          {"icm_skr", T::Text}, {"icm_jkr", T::Text}},
         "icm_ID"},
        {"收费",
         {{"fee_ID", T::Integer}, {"fee_houseID", T::Text}, {"Fee_date", T::Date},
          {"fee_cabletv", T::Currency}, {"fee_phone", T::Currency}, {"fee_gas", T::Currency},
          {"fee_public", T::Currency}, {"fee_other", T::Currency}, {"fee_deposit", T::Currency},
          {"fee_skr", T::Text, true}, {"fee_jkr", T::Text, true}},
         "fee_ID"},
        {"tblUser",
         {{"id", T::AutoNumber}, {"UserName", T::Text}, {"PassWord", T::Text},
          {"UserLevel", T::Short}, {"userID", T::Short}},
         "id"},
        // Version 1: a unit withheld from sale; the unit number is the key, so a unit is held once.
        // Times are ISO text "yyyy-MM-dd HH:mm:ss" (sortable, the same on both engines).
        {kHoldTable,
         {{"hold_houseID", T::Text}, {"hold_reason", T::Text, true}, {"hold_user", T::Text},
          {"hold_time", T::Text}},
         "hold_houseID", 1},
        // Version 2: who changed what, written in the transaction of the change itself.
        // log_changes holds one line per changed field: "field: old -> new".
        {kAuditTable,
         {{"log_id", T::AutoNumber}, {"log_time", T::Text}, {"log_user", T::Text},
          {"log_host", T::Text, true}, {"log_screen", T::Text, true}, {"log_table", T::Text, true},
          {"log_key", T::Text, true}, {"log_action", T::Text}, {"log_changes", T::Text, true}},
         "log_id", 2},
    };
}
}  // namespace

const QString kHoldTable = "房源保留";
const QString kAuditTable = "操作日志";

const QVector<IndexDef>& schemaIndexes()
{
    // Version 3: what the contract screens, the board and the overdue list look rows up by (by equality,
    // so rows of one value keep the order they had without the index).
    static const QVector<IndexDef> indexes = {
        {"idx_plan_pact", "预计付款", {"Add_pactid"}, 3},
        {"idx_collect_pact", "收款登记", {"icm_pactid"}, 3},
        {"idx_collect_house", "收款登记", {"icm_houseID"}, 3},
        {"idx_pact_house", "合同", {"Pct_houseID"}, 3},
        {"idx_pact_buyer", "合同", {"pct_buyerid"}, 3},
        {"idx_log_time", kAuditTable, {"log_time"}, 3},
    };
    return indexes;
}

QStringList migrationTitles() { return {"保留房源表", "操作日志表", "查询索引"}; }

int latestSchemaVersion() { return int(migrationTitles().size()); }

int TableDef::columnIndex(const QString& column) const
{
    for (int i = 0; i < columns.size(); ++i)
        if (columns[i].name.compare(column, Qt::CaseInsensitive) == 0) return i;
    return -1;
}

const QVector<TableDef>& schemaTables()
{
    static const QVector<TableDef> tables = makeTables();
    return tables;
}

const TableDef* findTable(const QString& name)
{
    for (const auto& t : schemaTables())
        if (t.name.compare(name, Qt::CaseInsensitive) == 0) return &t;
    return nullptr;
}

const ColumnDef* findColumn(const QString& name)
{
    static const QHash<QString, const ColumnDef*> byName = [] {
        QHash<QString, const ColumnDef*> h;
        for (const auto& t : schemaTables())
            for (const auto& c : t.columns) h.insert(c.name.toLower(), &c);
        return h;
    }();
    return byName.value(name.toLower(), nullptr);
}

}  // namespace qv
