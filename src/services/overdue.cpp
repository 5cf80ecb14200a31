#include "services/overdue.h"
#include "core/db/currentdb.h"
#include "core/db/dberror.h"
#include "core/db/sqltext.h"

#include <algorithm>

namespace qv {

namespace {

// What QString::trimmed() would take off a paid text that users type: blanks, tabs, line breaks,
// the full-width blank of Chinese input and the no-break blank. The paid text is one character, so
// removing them everywhere leaves "是" exactly when trimming does.
const QStringList& blanks()
{
    static const QStringList b = {" ", "\t", "\r", "\n", QString(QChar(0x3000)), QString(QChar(0x00A0))};
    return b;
}

QString withoutBlanks(const QString& column)
{
    QString e = column;
    for (const QString& b : blanks()) e = "replace(" + e + ", '" + b + "', '')";
    return e;
}

// Amounts as whole ten-thousandths, so that the engine sums exactly (a real sum would drift).
QString unitsOf(const QString& column) { return "cast(round(" + column + " * 10000) as bigint)"; }

QDate dateOf(const QVariant& v)
{
    if (!v.isValid() || v.isNull()) return {};
    if (v.typeId() == QMetaType::QDate) return v.toDate();
    if (v.typeId() == QMetaType::QDateTime) return v.toDateTime().date();
    return QDate::fromString(v.toString().left(10), Qt::ISODate);
}

Currency unitsValue(const QVariant& v)
{
    if (!v.isValid() || v.isNull()) return {};
    bool ok = false;
    const qlonglong n = v.toLongLong(&ok);
    if (!ok) throw DbError("金额合计无法读取：" + v.toString());
    return Currency::fromUnits(n);
}

QString textOf(const QVariant& v) { return v.isValid() && !v.isNull() ? v.toString() : QString(); }

}  // namespace

OverdueStatement overdueStatement(const Dialect& dialect, const OverdueCriteria& criteria)
{
    const QString good = "(" + dialect.readableDate("Add_date") + " and " + dialect.readableNumber("Add_money") + ")";
    // Each plan row not marked paid is classed once (1 overdue, 2 unreadable, 0 not yet due) and the rows
    // of a contract are summed per class; the classes are then set side by side, one row per contract.
    // (Classing the rows in every aggregate instead tested each date four times.)
    // (A test that gives null, as the date functions do on text that is no date, falls to the else.)
    const QString kind = "case when " + good + " then (case when Add_date < ? then 1 else 0 end) else 2 end";
    // "否" and "是" as typed are the common texts; only other texts are freed of their blanks.
    const QString unpaid =
        "Add_paid is null or (Add_paid <> '是' and (Add_paid = '否' or " + withoutBlanks("Add_paid") + " <> '是'))";
    OverdueStatement st;
    st.sql =
        "select c.Pct_ID, c.Pct_houseID, b.Hon_name, b.Hon_handset, b.Hon_tel, b.Hon_addr, c.Pct_salesID, s.Sal_name, "
        "o.due_rows, o.first_due, o.due_units, o.unreadable_rows, k.collected_units, t.Hst_buildarea, h.hos_price "
        "from (select pact_id, "
        "sum(case when kind = 1 then n else 0 end) as due_rows, "
        "min(case when kind = 1 then first_date end) as first_due, "
        "sum(case when kind = 1 then units end) as due_units, "
        "sum(case when kind = 2 then n else 0 end) as unreadable_rows "
        "from (select Add_pactid as pact_id, " + kind + " as kind, count(*) as n, min(Add_date) as first_date, "
        "sum(" + unitsOf("Add_money") + ") as units "
        "from 预计付款 where " + unpaid + " group by 1, 2) g "
        "group by pact_id) o "
        "join 合同 c on c.Pct_ID = o.pact_id "
        "left join 客户资料 b on b.Hon_ID = c.pct_buyerid "
        "left join 售楼人员 s on s.Sal_ID = c.Pct_salesID "
        "left join 楼盘 h on h.hos_id = c.Pct_houseID "
        "left join 户型 t on t.Hst_ID = h.hos_hstid "
        "left join (select icm_pactid as pact_id, sum(" + unitsOf("icm_money") + ") as collected_units "
        "from 收款登记 group by icm_pactid) k on k.pact_id = c.Pct_ID "
        "where (o.due_rows > 0 or o.unreadable_rows > 0)";
    st.params << criteria.asOf;
    const QString building = trimBlanks(criteria.building);
    if (!building.isEmpty()) {
        st.sql += " and c.Pct_houseID like ? escape '\\'";
        st.params << likeLiteral(building, dialect) + dialect.likeAnyRun();
    }
    const QString sales = trimBlanks(criteria.salesperson);
    if (!sales.isEmpty()) {
        st.sql += " and (c.Pct_salesID = ? or s.Sal_name = ?)";
        st.params << sales << sales;
    }
    return st;
}

OverdueResult findOverdue(clsCurrentDb& db, const OverdueCriteria& criteria)
{
    if (!criteria.asOf.isValid()) throw DbError("截止日期无效。");
    const OverdueStatement st = overdueStatement(db.dialect(), criteria);
    RecordsetPtr rs = db.OpenRecordset(st.sql, st.params);
    OverdueResult result;
    result.contracts.reserve(rs->RecordCount());
    for (const Row& row : rs->rows()) {
        result.unreadableRows += int(row.value(11).toLongLong());
        const int dueRows = int(row.value(8).toLongLong());
        if (dueRows == 0) continue;
        OverdueContract c;
        c.contractId = row.value(0).toLongLong();
        c.unit = textOf(row.value(1));
        c.buyerName = textOf(row.value(2));
        c.buyerMobile = textOf(row.value(3));
        c.buyerPhone = textOf(row.value(4));
        c.buyerAddress = textOf(row.value(5));
        c.salesId = textOf(row.value(6));
        c.salesName = textOf(row.value(7));
        c.overdueRows = dueRows;
        c.earliestDue = dateOf(row.value(9));
        if (!c.earliestDue.isValid()) throw DbError("逾期日期无法读取：" + row.value(9).toString());
        c.days = int(c.earliestDue.daysTo(criteria.asOf));
        if (c.days < criteria.minDays) continue;
        c.overdueAmount = unitsValue(row.value(10));
        c.collected = unitsValue(row.value(12));
        // The contract screen's total: the unit type's gross area (a single) times the asking price.
        const QVariant area = row.value(13), price = row.value(14);
        if (area.isValid() && !area.isNull() && price.isValid() && !price.isNull())
            c.totalPrice = doubleText(double(float(area.toDouble())) * price.toDouble());
        const auto sum = Currency::checkedAdd(result.total, c.overdueAmount);
        if (!sum) throw DbError("逾期金额合计超出金额范围。");
        result.total = *sum;
        result.contracts.push_back(std::move(c));
    }
    rs->Close();
    std::sort(result.contracts.begin(), result.contracts.end(), [](const OverdueContract& a, const OverdueContract& b) {
        return a.days != b.days ? a.days > b.days : a.contractId < b.contractId;
    });
    return result;
}

QVector<OverduePlanLine> planLines(clsCurrentDb& db, qint64 contractId, const QDate& asOf)
{
    const QString order = db.dialect().appendOrder();
    RecordsetPtr rs = db.OpenRecordset("select * from 预计付款 where 预计付款.Add_pactid = ?" +
                                           (order.isEmpty() ? QString() : " order by " + order), QVariantList{contractId});
    QVector<OverduePlanLine> lines;
    for (rs->MoveFirst(); !rs->Eof(); rs->MoveNext()) {
        OverduePlanLine l;
        l.date = rs->value(1);
        l.money = rs->value(2);
        l.paid = rs->text(3);
        l.readable = l.date.typeId() == QMetaType::QDate && l.date.toDate().isValid() &&
                     l.money.userType() == qMetaTypeId<Currency>();
        const bool paid = !rs->isNull(3) && isPaidText(l.paid);
        l.overdue = l.readable && !paid && l.date.toDate() < asOf;
        lines.push_back(l);
    }
    rs->Close();
    return lines;
}

QVector<CollectionLine> collectionLines(clsCurrentDb& db, qint64 contractId)
{
    const QString order = db.dialect().appendOrder();
    RecordsetPtr rs = db.OpenRecordset("select * from 收款登记 where 收款登记.icm_pactid = ?" +
                                           (order.isEmpty() ? QString() : " order by " + order), QVariantList{contractId});
    QVector<CollectionLine> lines;
    for (rs->MoveFirst(); !rs->Eof(); rs->MoveNext()) lines.push_back({rs->value(3), rs->value(4)});
    rs->Close();
    return lines;
}

OverdueNotifier& overdueNotifier()
{
    static OverdueNotifier n;
    return n;
}

int countOverdueContracts(clsCurrentDb& db, const QDate& asOf)
{
    OverdueCriteria c;
    c.asOf = asOf;
    const int n = int(findOverdue(db, c).contracts.size());
    overdueNotifier().announce(n);
    return n;
}

}  // namespace qv
