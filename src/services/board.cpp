#include "services/board.h"
#include "core/db/dberror.h"
#include "model/schema.h"
#include "services/holds.h"
#include <QSqlDriver>
#include <QSqlQuery>
#include <algorithm>
#include <limits>

namespace qv {

namespace {

// The blanks a paid flag may carry around "是" (typed with a Chinese input method or padded by the
// database's fixed-width text): the same set in the SQL below and in isPaidText.
const QStringList& blanks()
{
    static const QStringList b{" ", "\t", "\r", "\n", QString(QChar(0x3000)), QString(QChar(0x00A0))};
    return b;
}

// SQL for "the paid flag, without blanks, is not 是", with its bound values appended to params.
// The common flags ("是", "否") are decided by the first comparisons; only a flag holding 是 among
// other characters goes through the removal of blanks (a million plan rows in a large office).
QString notPaid(const QString& column, QVariantList& params)
{
    QString e = column;
    params << QStringLiteral("是") << QStringLiteral("%是%");
    for (const QString& b : blanks()) {
        e = "replace(" + e + ", ?, '')";
        params << b;
    }
    params << QStringLiteral("是");
    return "(" + column + " is null or (" + column + " <> ? and (" + column + " not like ? or " + e + " <> ?)))";
}

// Per unit named by a contract: the lowest contract number, the number of plan rows, how many are not
// paid, and how many are overdue (a readable date before the as-of date, a readable amount, not paid).
QString contractFacts(const Dialect& d, const QString& building, const QDate& asOf, QVariantList& params)
{
    QString sql = "select 合同.Pct_houseID as house, min(合同.Pct_ID) as pct, count(预计付款.Add_pactid) as n, "
                  "sum(case when 预计付款.Add_pactid is not null and " +
                  notPaid("预计付款.Add_paid", params) + " then 1 else 0 end) as unpaid, ";
    // The date comparison first: rows not yet due need no further test.
    params << asOf;
    sql += "sum(case when 预计付款.Add_pactid is not null and 预计付款.Add_date < ? and " +
           notPaid("预计付款.Add_paid", params) + " and " + d.readableDate("预计付款.Add_date") + " and " +
           d.readableNumber("预计付款.Add_money") + " then 1 else 0 end) as overdue "
           "from 合同 left join 预计付款 on 预计付款.Add_pactid = 合同.Pct_ID ";
    if (!building.isNull()) {
        sql += "where substr(合同.Pct_houseID, 1, 2) = ? ";
        params << building;
    }
    return sql + "group by 合同.Pct_houseID";
}

// The state as a number (UnitState), from the joins below.
const QString kStateCase =
    "case when c.pct is not null then "
    "(case when c.overdue > 0 then 3 when c.n > 0 and c.unpaid = 0 then 4 else 2 end) "
    "when h.hold_houseID is not null then 1 else 0 end";

QString unitJoins(const Dialect& d, const QString& building, const QDate& asOf, QVariantList& params)
{
    QString sql = " from 楼盘 u left join 户型 t on t.Hst_ID = u.hos_hstid left join (" +
                  contractFacts(d, building, asOf, params) + ") c on c.house = u.hos_id left join " + kHoldTable +
                  " h on h.hold_houseID = u.hos_id";
    if (!building.isNull()) {
        sql += " where substr(u.hos_id, 1, 2) = ?";
        params << building;
    }
    return sql;
}

// Building area times the price per square metre, both as currency amounts (the area rounded to four
// decimals first), the product rounded half to even: the unit query's total price.
std::optional<Currency> unitTotal(float area, const std::optional<Currency>& p)
{
    const auto a = Currency::fromDouble(double(area));
    if (!a || !p) return std::nullopt;
    const __int128 prod = __int128(a->units) * p->units;
    __int128 q = prod / 10000;
    const __int128 r = prod % 10000;
    if (r > 5000 || (r == 5000 && (q & 1))) ++q;
    else if (r < -5000 || (r == -5000 && (q & 1))) --q;
    if (q > std::numeric_limits<qint64>::max() || q < std::numeric_limits<qint64>::min()) return std::nullopt;
    return Currency::fromUnits(qint64(q));
}

bool numeric(const QString& s)
{
    bool ok = false;
    s.toInt(&ok);
    return ok;
}

}  // namespace

QString stateName(UnitState s)
{
    static const char* const names[kUnitStateCount] = {"可售", "保留", "已售", "逾期", "已付清"};
    return QString::fromUtf8(names[int(s)]);
}

bool isPaidText(const QString& paid)
{
    int from = 0, to = int(paid.size());
    auto blank = [](QChar c) { return blanks().contains(QString(c)); };
    while (from < to && blank(paid[from])) ++from;
    while (to > from && blank(paid[to - 1])) --to;
    return paid.mid(from, to - from) == QStringLiteral("是");
}

StateTotals BoardTotals::all() const
{
    StateTotals t;
    for (const StateTotals& s : byState) t.add(s);
    return t;
}

void BoardTotals::add(const BoardTotals& o)
{
    for (int i = 0; i < kUnitStateCount; ++i) byState[i].add(o.byState[i]);
}

QStringList boardBuildings(clsCurrentDb& db)
{
    QStringList out;
    auto rs = db.OpenRecordset("select distinct substr(hos_id, 1, 2) as b from 楼盘 order by 1");
    for (rs->MoveFirst(); !rs->Eof(); rs->MoveNext()) out << rs->text(0);
    return out;
}

QVector<BoardUnit> readBuilding(clsCurrentDb& db, const QString& building, const QDate& asOf)
{
    QVariantList params;
    const QString b = building.isNull() ? QString("") : building;
    const QString sql = "select u.hos_id, u.hos_hstid, u.hos_price, t.Hst_buildarea, t.Hst_type, " + kStateCase +
                        " as st, c.pct, h.hold_reason, h.hold_user, h.hold_time" + unitJoins(db.dialect(), b, asOf, params) +
                        " order by u.hos_id";
    auto rs = db.OpenRecordset(sql, params);
    QVector<BoardUnit> units;
    units.reserve(rs->RecordCount());
    for (const Row& r : rs->rows()) {
        BoardUnit u;
        u.id = r.value(0).toString();
        u.typeId = r.value(1).toString();
        if (!r.isNull(3)) u.area = float(r.value(3).toDouble());
        u.layout = r.value(4).toString();
        if (u.area && !r.isNull(2)) u.total = unitTotal(*u.area, currencyOf(r.value(2)));
        u.state = UnitState(std::clamp(r.value(5).toInt(), 0, kUnitStateCount - 1));
        u.contract = r.isNull(6) ? 0 : r.value(6).toLongLong();
        u.holdReason = r.value(7).toString();
        u.holdUser = r.value(8).toString();
        u.holdTime = r.value(9).toString();
        units << u;
    }
    return units;
}

QMap<QString, BoardTotals> readTotals(clsCurrentDb& db, const QDate& asOf, const QString& onlyBuilding)
{
    QVariantList params;
    // Area and price of each unit as the cells show them (the area to four decimals). Each unit's total is
    // taken in whole ten-thousandths before the engine adds them, so the sum is an exact integer on both
    // engines and never a binary fraction.
    const QString sql = "select substr(u.hos_id, 1, 2) as b, " + kStateCase +
                        " as st, count(*) as units, sum(cast(t.Hst_buildarea as numeric)) as area, "
                        "cast(sum(cast(round(round(cast(t.Hst_buildarea as numeric), 4) * u.hos_price * 10000) as bigint))"
                        " as bigint) as price" +
                        unitJoins(db.dialect(), onlyBuilding, asOf, params) + " group by 1, 2";
    auto rs = db.OpenRecordset(sql, params);
    QMap<QString, BoardTotals> out;
    if (!onlyBuilding.isNull()) out[onlyBuilding];   // a building without units has zero totals
    for (const Row& r : rs->rows()) {
        const int st = std::clamp(r.value(1).toInt(), 0, kUnitStateCount - 1);
        StateTotals& t = out[r.value(0).toString()].byState[st];
        t.count += r.value(2).toLongLong();
        t.area += r.value(3).toDouble();
        t.price = t.price + Currency::fromUnits(r.value(4).toLongLong());
    }
    return out;
}

QString columnHeader(const QString& entrance, const QString& room)
{
    return (numeric(entrance) ? QString::number(entrance.toInt()) : entrance) + "单元 " + room;
}

BoardLayout layoutBuilding(const QVector<BoardUnit>& units)
{
    BoardLayout l;
    QStringList floors;
    for (int i = 0; i < units.size(); ++i) {
        const BoardUnit& u = units[i];
        if (!u.regular()) {
            l.irregular << i;
            continue;
        }
        if (!floors.contains(u.floor())) floors << u.floor();
        const QPair<QString, QString> col{u.entrance(), u.room()};
        if (!l.columns.contains(col)) l.columns << col;
    }
    // Highest floor on top; floor numbers compare as numbers ("10" above "09"), others as text.
    std::sort(floors.begin(), floors.end(), [](const QString& a, const QString& b) {
        if (numeric(a) && numeric(b) && a.toInt() != b.toInt()) return a.toInt() > b.toInt();
        return a > b;
    });
    std::sort(l.columns.begin(), l.columns.end());
    l.floors = floors;
    QHash<QPair<QString, QString>, int> colIndex;
    for (int c = 0; c < l.columns.size(); ++c) colIndex.insert(l.columns[c], c);
    for (int i = 0; i < units.size(); ++i) {
        const BoardUnit& u = units[i];
        if (!u.regular()) continue;
        l.cell.insert(u.floor() + "|" + QString::number(colIndex.value({u.entrance(), u.room()})), i);
    }
    return l;
}

std::optional<ContractDetails> readContractDetails(clsCurrentDb& db, const QString& unit, const QDate& asOf)
{
    auto rs = db.OpenRecordset(
        "select 合同.Pct_ID, 合同.Pct_price, 合同.Pct_pactdate, 客户资料.Hon_name, 客户资料.Hon_handset, "
        "售楼人员.Sal_name, 户型.Hst_buildarea from 合同 left join 客户资料 on 客户资料.Hon_ID = 合同.pct_buyerid "
        "left join 售楼人员 on 售楼人员.Sal_ID = 合同.Pct_salesID left join 楼盘 on 楼盘.hos_id = 合同.Pct_houseID "
        "left join 户型 on 户型.Hst_ID = 楼盘.hos_hstid where 合同.Pct_houseID = ? order by 合同.Pct_ID", QVariantList{unit});
    if (rs->RecordCount() == 0) return std::nullopt;
    rs->MoveFirst();
    ContractDetails c;
    c.id = rs->value(0).toLongLong();
    c.signedOn = rs->value(2).toDate();
    c.buyerName = rs->text(3);
    c.buyerMobile = rs->text(4);
    c.salesName = rs->text(5);
    if (!rs->value(6).isNull() && !rs->value(1).isNull())
        c.total = unitTotal(float(rs->value(6).toDouble()), currencyOf(rs->value(1)));
    rs->Close();

    auto plan = db.OpenRecordset("select 预计付款.Add_date, 预计付款.Add_money, 预计付款.Add_paid from 预计付款 "
                                 "where 预计付款.Add_pactid = ?", QVariantList{c.id});
    for (const Row& r : plan->rows()) {
        PlanLine line;
        const QVariant d = r.value(0), m = r.value(1);
        // The reading of the row's fields gives a date and a number only when the stored value is one.
        // (An amount may come as a double or as an exact amount type; a text that is no number fails.)
        const bool dateOk = d.typeId() == QMetaType::QDate && d.toDate().isValid();
        const auto amount = m.isNull() || m.typeId() == QMetaType::QString ? std::nullopt : currencyOf(m);
        const bool moneyOk = amount.has_value();
        line.date = dateOk ? dateText(d.toDate()) : QStringLiteral("日期无效");
        line.amount = moneyOk ? amount->toString() : QStringLiteral("金额无效");
        line.paid = r.value(2).toString();
        line.overdue = dateOk && moneyOk && d.toDate() < asOf && !isPaidText(line.paid);
        c.plan << line;
    }
    return c;
}

BoardWatcher::BoardWatcher(clsCurrentDb& db, int pollMs, QObject* parent) : QObject(parent), db_(db)
{
    if (!db.dialect().notifyStatement().isEmpty()) {
        QSqlDriver* driver = db.connection().driver();
        listening_ = driver->subscribeToNotification(kBoardChannel);
        if (listening_) {
            connect(driver, &QSqlDriver::notification, this,
                    [this](const QString& name, QSqlDriver::NotificationSource, const QVariant& payload) {
                        if (name == kBoardChannel) emit changed(payload.toString());
                    });
            return;
        }
    }
    // No notices: watch the change counter, which moves when another connection commits.
    if (db.dialect().changeCounterQuery().isEmpty()) return;
    poll();
    connect(&timer_, &QTimer::timeout, this, &BoardWatcher::poll);
    timer_.start(pollMs);
}

BoardWatcher::~BoardWatcher()
{
    if (listening_ && db_.isOpen()) db_.connection().driver()->unsubscribeFromNotification(kBoardChannel);
}

void BoardWatcher::poll()
{
    const QString sql = db_.dialect().changeCounterQuery();
    if (sql.isEmpty()) return;
    try {
        QSqlQuery q(db_.connection());
        db_.run(q, sql, {});
        if (!q.next()) return;
        const QVariant now = q.value(0);
        const bool moved = counter_.isValid() && now != counter_;
        counter_ = now;
        if (moved) emit changed(QString());
    } catch (const std::exception&) {
        // A busy or vanished file: the next tick tries again.
    }
}

}  // namespace qv
