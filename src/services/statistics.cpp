/*
 * Computes sales statistics for a date range, optionally for one building: contracts and amounts
 * signed per month and per salesperson, plan amounts due and collections per month up to the as-of
 * date, the overdue total, and the stock per unit type. Each section runs one grouped query whose
 * amounts the engine sums as whole ten-thousandths; those sums are added in C++ through a check
 * that refuses overflow. A month map covering the whole range is filled first so that quiet months
 * still appear, and the cumulative signed amount is taken last, in month order.
 */
#include "services/statistics.h"
#include "core/db/dberror.h"
#include "model/schema.h"
#include <QHash>
#include <QMap>
#include <algorithm>
#include <cmath>

namespace qv {

namespace {
// An amount column as whole ten-thousandths, so the engine sums integers exactly on both engines.
QString units(const QString& column) { return "cast(round(" + column + " * 10000) as bigint)"; }
// PostgreSQL's sum over bigint returns numeric, so the outer cast keeps the total an integer that
// toLongLong reads exactly.
QString sumUnits(const QString& column) { return "cast(sum(" + units(column) + ") as bigint)"; }

QDate monthOf(const QDate& d) { return QDate(d.year(), d.month(), 1); }

// Throws DbError rather than wrapping when a total leaves the Currency range.
Currency add(Currency a, Currency b)
{
    const auto sum = Currency::checkedAdd(a, b);
    if (!sum) throw DbError("金额合计超出货币范围，无法统计。");
    return *sum;
}

// The unit filter of every query: the unit number's first two characters are the building.
QString buildingFilter(const QString& unitColumn, const StatisticsCriteria& c, QVariantList& params)
{
    // An empty building adds neither a condition nor a parameter. The parameter goes after those
    // already bound, so the condition must follow every other placeholder. Building "A1" matches
    // unit "A1-0302".
    if (c.building.isEmpty()) return {};
    params << c.building;
    return " and substr(" + unitColumn + ", 1, 2) = ?";
}
}  // namespace

double MonthFigures::rate() const
{
    // No amount due gives 0 instead of a division by zero; 50,000 collected units over 100,000 due
    // gives 0.5.
    return due.units == 0 ? 0.0 : double(collected.units) / double(due.units);
}

Currency contractAmount(Currency summedPrice, double buildingArea)
{
    // Rounded to whole units in long double: a summed price of 5000 (50,000,000 units) times an
    // area of 89.5 gives 4,475,000,000 units, that is 447,500.
    const long double v = std::round((long double)summedPrice.units * (long double)buildingArea);
    // The bound lies just below the qint64 limit; a NaN also fails the comparison and is refused.
    if (!(std::fabs(v) < 9.2e18L)) throw DbError("金额合计超出货币范围，无法统计。");
    return Currency::fromUnits(qint64(v));
}

SalesStatistics computeStatistics(clsCurrentDb& db, const StatisticsCriteria& c)
{
    SalesStatistics s;
    QMap<QDate, MonthFigures> months;
    // Keys are the first day of each month from the month of c.from through c.to; an invalid
    // c.from leaves the map empty.
    for (QDate m = monthOf(c.from); m.isValid() && m <= c.to; m = m.addMonths(1)) months[m].month = m;

    // Contracts signed in the range, grouped by day, salesperson and unit type: the amount of a group is
    // its summed unit price times the type's building area.
    {
        QVariantList p{c.from, c.to};
        const QString where = buildingFilter("合同.Pct_houseID", c, p);
        // Grouping by unit type as well as day and salesperson keeps one building area per group,
        // so the group's amount is its summed price times that area. The left joins keep contracts
        // whose unit or type is missing.
        auto rs = db.OpenRecordset(
            "select 合同.Pct_pactdate, 合同.Pct_salesID, 户型.Hst_buildarea, count(*) as contracts, " +
                sumUnits("合同.Pct_price") +
                " as priceunits from 合同 left join 楼盘 on 合同.Pct_houseID = 楼盘.hos_id "
                "left join 户型 on 楼盘.hos_hstid = 户型.Hst_ID "
                "where 合同.Pct_pactdate between ? and ?" + where +
                " group by 合同.Pct_pactdate, 合同.Pct_salesID, 户型.Hst_ID, 户型.Hst_buildarea", p);
        QHash<QString, SalespersonFigures> staff;
        for (int i = 0; i < rs->RecordCount(); ++i) {
            const Row& r = rs->row(i);
            const QDate day = r.value(0).toDate();
            const int n = r.value(3).toInt();
            // A contract whose unit or unit type is gone counts, but has no amount (as the staff query).
            const Currency amount = r.value(2).isNull() || r.value(4).isNull()
                                        ? Currency()
                                        : contractAmount(Currency::fromUnits(r.value(4).toLongLong()), r.value(2).toDouble());
            // The range totals take every group; the month figures only groups with a readable
            // date.
            s.contractsSigned += n;
            s.amountSigned = add(s.amountSigned, amount);
            if (day.isValid() && months.contains(monthOf(day))) {
                MonthFigures& m = months[monthOf(day)];
                m.contracts += n;
                m.amount = add(m.amount, amount);
            }
            // Keyed by the salesperson id as text, so contracts without one gather under the empty
            // id.
            SalespersonFigures& f = staff[r.value(1).toString()];
            f.id = r.value(1).toString();
            f.contracts += n;
            f.amount = add(f.amount, amount);
        }
        // Names come from the whole staff table, but only ids that signed contracts receive one;
        // an id missing from the table keeps an empty name.
        auto names = db.OpenRecordset("select Sal_ID, Sal_name from 售楼人员");
        for (int i = 0; i < names->RecordCount(); ++i) {
            auto it = staff.find(names->row(i).value(0).toString());
            if (it != staff.end()) it->name = names->row(i).value(1).toString();
        }
        s.salespeople = staff.values().toVector();
        // QHash order is arbitrary; sorting by amount, then contracts, both descending, then id
        // gives a fixed order.
        std::sort(s.salespeople.begin(), s.salespeople.end(), [](const auto& a, const auto& b) {
            if (a.amount != b.amount) return a.amount > b.amount;
            if (a.contracts != b.contracts) return a.contracts > b.contracts;
            return a.id < b.id;
        });
    }

    // What the plan asked for by the as-of date, per day of the range.
    const QDate dueUntil = std::min(c.to, c.asOf);
    // Dues count only up to the as-of date or the range end, whichever is earlier; an as-of date
    // before the range start skips the section.
    if (c.from <= dueUntil) {
        QVariantList p{c.from, dueUntil};
        const QString where = buildingFilter("合同.Pct_houseID", c, p);
        // The inner join drops plan rows whose contract is gone and lets the building filter use
        // the contract's unit.
        auto rs = db.OpenRecordset("select 预计付款.Add_date, " + sumUnits("预计付款.Add_money") +
                                       " as dueunits from 预计付款 join 合同 on 预计付款.Add_pactid = 合同.Pct_ID "
                                       "where 预计付款.Add_date between ? and ?" + where + " group by 预计付款.Add_date", p);
        for (int i = 0; i < rs->RecordCount(); ++i) {
            const QDate day = rs->row(i).value(0).toDate();
            if (!day.isValid() || !months.contains(monthOf(day))) continue;
            MonthFigures& m = months[monthOf(day)];
            m.due = add(m.due, Currency::fromUnits(rs->row(i).value(1).toLongLong()));
        }
    }
    // Collections recorded in the range.
    {
        QVariantList p{c.from, c.to};
        // Collections carry their own unit number, so they are filtered without a join.
        const QString where = buildingFilter("收款登记.icm_houseID", c, p);
        auto rs = db.OpenRecordset("select 收款登记.icm_date, " + sumUnits("收款登记.icm_money") +
                                       " as paidunits from 收款登记 where 收款登记.icm_date between ? and ?" + where +
                                       " group by 收款登记.icm_date", p);
        for (int i = 0; i < rs->RecordCount(); ++i) {
            const QDate day = rs->row(i).value(0).toDate();
            const Currency paid = Currency::fromUnits(rs->row(i).value(1).toLongLong());
            s.amountCollected = add(s.amountCollected, paid);
            // The range total takes every collection, but the months only those up to the as-of
            // date, matching the dues cut at that date, so the monthly rate compares like with
            // like.
            if (!day.isValid() || day > c.asOf || !months.contains(monthOf(day))) continue;
            MonthFigures& m = months[monthOf(day)];
            m.collected = add(m.collected, paid);
        }
    }
    // Overdue: plan rows dated before the as-of date whose paid text is not "是".
    {
        // The as-of date is bound first because the building filter appends its parameter after
        // it.
        QVariantList p{c.asOf};
        const QString where = buildingFilter("合同.Pct_houseID", c, p);
        auto rs = db.OpenRecordset("select " + sumUnits("预计付款.Add_money") +
                                       " as overdueunits from 预计付款 join 合同 on 预计付款.Add_pactid = 合同.Pct_ID "
                                       "where 预计付款.Add_date < ? and trim(coalesce(预计付款.Add_paid, '')) <> '是'" + where, p);
        // An aggregate without grouping returns one row even with no matches; its null sum reads
        // as zero.
        if (rs->RecordCount() > 0) s.amountOverdue = Currency::fromUnits(rs->row(0).value(0).toLongLong());
    }
    // The stock: units, those a contract names, those held from sale; per unit type.
    {
        QVariantList p;
        const QString where = buildingFilter("楼盘.hos_id", c, p);
        // The distinct subquery counts a unit once however many contracts name it, and a held unit
        // counts as held only while no contract names it. The where 1 = 1 gives the filter's
        // leading "and" something to attach to.
        auto rs = db.OpenRecordset(
            "select 楼盘.hos_hstid, count(*) as unitcount, "
            "sum(case when sold.h is not null then 1 else 0 end) as soldcount, "
            "sum(case when sold.h is null and " + kHoldTable + ".hold_houseID is not null then 1 else 0 end) as heldcount "
            "from 楼盘 left join (select distinct Pct_houseID as h from 合同) sold on sold.h = 楼盘.hos_id "
            "left join " + kHoldTable + " on " + kHoldTable + ".hold_houseID = 楼盘.hos_id where 1 = 1" + where +
                " group by 楼盘.hos_hstid order by 楼盘.hos_hstid", p);
        for (int i = 0; i < rs->RecordCount(); ++i) {
            const Row& r = rs->row(i);
            UnitTypeFigures t;
            t.id = r.value(0).toString();
            t.sold = r.value(2).toInt();
            // Unsold per type still includes held units; only the totals separate held from for
            // sale.
            t.unsold = r.value(1).toInt() - t.sold;
            s.unitTypes << t;
            s.units += r.value(1).toInt();
            s.sold += t.sold;
            s.held += r.value(3).toInt();
        }
        s.forSale = s.units - s.sold - s.held;
    }

    // QMap iterates in key order, so the running total grows month by month and carries over
    // months without contracts.
    Currency running;
    for (MonthFigures& m : months) {
        running = add(running, m.amount);
        m.cumulative = running;
        s.months << m;
    }
    return s;
}

}  // namespace qv
