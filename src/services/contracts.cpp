#include "services/contracts.h"
#include "core/db/audit.h"
#include "core/db/dberror.h"
#include "model/inputerror.h"
#include "services/holds.h"

#include <QRegularExpression>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

namespace qv {

namespace {

const QString kContractTable = QStringLiteral("合同");
const QString kPlanTable = QStringLiteral("预计付款");
const QString kPaidNo = QStringLiteral("否");


// The columns of 合同 this work reads and writes.
struct ContractColumns {
    int id, unit, buyer, salesperson, price, discount, cashDiscount, parkNo, parkPrice, baseNo, basePrice,
        payMode, bank, presignDate, signDate;
    explicit ContractColumns(const Recordset& rs)
        : id(rs.fieldFor("Pct_ID")), unit(rs.fieldFor("Pct_houseID")), buyer(rs.fieldFor("pct_buyerid")),
          salesperson(rs.fieldFor("Pct_salesID")), price(rs.fieldFor("Pct_price")),
          discount(rs.fieldFor("Pct_discount")), cashDiscount(rs.fieldFor("Pct_cashdiscount")),
          parkNo(rs.fieldFor("Pct_parkno")), parkPrice(rs.fieldFor("Pct_parkprice")),
          baseNo(rs.fieldFor("Pct_baseno")), basePrice(rs.fieldFor("Pct_baseprice")),
          payMode(rs.fieldFor("Pct_paymode")), bank(rs.fieldFor("Pct_bank")),
          presignDate(rs.fieldFor("Pct_presigndate")), signDate(rs.fieldFor("Pct_pactdate"))
    {
    }
};

// The columns of 预计付款.
struct PlanColumns {
    int contract, date, amount, paid;
    explicit PlanColumns(const Recordset& rs)
        : contract(rs.fieldFor("Add_pactid")), date(rs.fieldFor("Add_date")), amount(rs.fieldFor("Add_money")),
          paid(rs.fieldFor("Add_paid"))
    {
    }
};

// The conversions the database applies to what the screen hands over. A text that is not a value
// of the column's type fails the whole operation with a description the user can act on.
float singleOf(const QString& text, const QString& what)
{
    const auto v = parseNumber(text);
    if (!v || std::fabs(*v) > double(FLT_MAX))
        throw InputError(what + "“" + text + "”不是有效的数字（类型不匹配）。");
    return float(*v);
}

QVariant amountOf(const Entered<Currency>& e, const QString& what)
{
    if (!e.value) throw InputError(what + "“" + e.text + "”不是有效的金额（类型不匹配）。");
    return QVariant::fromValue(*e.value);
}

QDate dateOf(const Entered<QDate>& e, const QString& what)
{
    if (!e.value) throw InputError(what + "“" + e.text + "”不是有效的日期（类型不匹配）。");
    return *e.value;
}

// The cash discount stored with a contract: a thousand times the rate, exactly. The rate text has
// already passed the rate's own check (or is blank, which gives none).
Currency cashDiscountOf(const QString& rate)
{
    const QString s = rate.trimmed();
    if (s.isEmpty()) return Currency{};
    const auto overflow = [&rate] { return DbError("折扣率“" + rate + "”溢出。"); };
    // Three places more in the decimal exponent: the text is read once, with no binary fraction.
    const qsizetype e = s.indexOf(QRegularExpression("[eE]"));
    QString mantissa = s, exponent = "0";
    if (e >= 0) {
        mantissa = s.left(e);
        exponent = s.mid(e + 1);
    }
    bool fits = false;
    const qlonglong shift = exponent.toLongLong(&fits);
    if (!fits || shift > 1000000 || shift < -1000000) {
        // An exponent beyond any amount: the rate is zero or too large to be a discount.
        const auto v = parseNumber(s);
        if (v && *v == 0) return Currency{};
        if (shift < 0 && fits) return Currency{};
        throw overflow();
    }
    const auto cash = Currency::parse(mantissa + "e" + QString::number(shift + 3));
    if (!cash) throw overflow();
    return *cash;
}

// The number in a contract's number label as the integer key column takes it.
qint32 contractNumberOf(const QString& text)
{
    const auto v = parseNumber(text);
    const auto id = v ? toInteger(*v) : std::nullopt;
    if (!id) throw InputError("合同编号“" + text + "”不是有效的整数（类型不匹配）。");
    return *id;
}

// The number as the look-ups of amending and voiding take it: the leading number of the text (so
// an empty label finds no contract), a whole number bound as an integer.
QVariant numberParam(const QString& text)
{
    const double v = leadingNumber(text);
    if (std::isfinite(v) && v == std::floor(v) && std::fabs(v) < 9.0e15) return QVariant(qlonglong(v));
    return QVariant(v);
}

// The contracts that name a unit (all columns), for the sold check.
RecordsetPtr contractsOfUnit(clsCurrentDb& db, const QString& unit)
{
    return db.OpenRecordset("select 合同.* from 合同 where 合同.Pct_houseID = ?", unit.trimmed());
}

// The sold check of signing and amending, run inside their write transaction on the contracts that
// name the unit: whether one other than `own` (the one being amended; none when signing) does.
bool unitSold(Recordset& rs, const QString& unit, std::optional<qint32> own)
{
    const ContractColumns c(rs);
    for (rs.MoveFirst(); !rs.Eof(); rs.MoveNext()) {
        if (rs.value(c.unit).toString() != unit.trimmed()) continue;
        if (own && rs.value(c.id).toLongLong() == *own) continue;
        return true;
    }
    return false;
}

// A plan row's lines in a contract's audit record.
QStringList planLines(int row, const QStringList& changes)
{
    QStringList out;
    for (const QString& c : changes) out << QString("付款计划第%1行 ").arg(row) + c;
    return out;
}

// Optional columns take no value when their box is left blank.
QVariant textOrNull(const QString& text) { return text.isEmpty() ? QVariant() : QVariant(text); }

ContractResult refused(ContractOutcome outcome, const QString& message, ContractField focus)
{
    ContractResult r;
    r.outcome = outcome;
    r.message = message;
    r.focus = focus;
    return r;
}

ContractResult failed(const std::exception& e)
{
    ContractResult r;
    const auto* db = dynamic_cast<const DbError*>(&e);
    r.outcome = db && db->kind() == DbErrorKind::ChangedMeanwhile ? ContractOutcome::ChangedMeanwhile
                                                                  : ContractOutcome::Failed;
    r.message = describe(e);
    return r;
}

// The fields every contract needs, checked in the order the form shows them.
std::optional<ContractResult> missingField(const ContractDraft& d, bool unitToo)
{
    if (unitToo && d.unit.trimmed().isEmpty())
        return refused(ContractOutcome::MissingUnit, "楼盘编号不能为空！", ContractField::Unit);
    if (d.buyer.trimmed().isEmpty())
        return refused(ContractOutcome::MissingBuyer, "购买人身份证号不能为空！", ContractField::Buyer);
    if (d.salesperson.trimmed().isEmpty())
        return refused(ContractOutcome::MissingSalesperson, "销售人员编号不能为空！", ContractField::Salesperson);
    return std::nullopt;
}

ContractResult soldRefusal() { return refused(ContractOutcome::UnitSold, kSoldUnitRefusal, ContractField::Unit); }
ContractResult heldRefusal() { return refused(ContractOutcome::UnitHeld, kHeldUnitRefusal, ContractField::Unit); }

// Appends the plan rows of a new contract; returns their audit-trail lines. Inside the signing
// transaction: a row that cannot be stored undoes the whole contract. One statement for all rows:
// the write lock is held meanwhile.
QStringList storeNewPlan(clsCurrentDb& db, qint32 id, const QVector<PlanRowDraft>& plan)
{
    auto rs = db.OpenRecordset("select * from 预计付款 where 预计付款.Add_pactid = ?", qlonglong(id));
    rs->setAudited(false);   // part of the contract's record
    const PlanColumns c(*rs);
    QVector<QVector<QVariant>> rows;
    for (int i = 1; i <= plan.size(); ++i) {
        const PlanRowDraft& row = plan[i - 1];
        QVector<QVariant> values(rs->fieldCount());
        values[c.contract] = id;
        values[c.date] = dateOf(row.date, QString("第 %1 行的预计付款日期").arg(i));
        values[c.amount] = amountOf(row.amount, QString("第 %1 行的预计付款金额").arg(i));
        values[c.paid] = kPaidNo;
        rows << values;
    }
    rs->AppendRows(rows);
    QStringList changes;
    for (int i = 1; i <= rows.size(); ++i) changes << planLines(i, rs->lastRowChanges()[i - 1]);
    rs->Close();
    return changes;
}

// The rate and the cash discount derived from it, as signing and amending store them.
void setRate(Recordset& rs, const ContractColumns& c, const QString& rate, bool nullWhenBlank)
{
    if (!rate.trimmed().isEmpty()) rs.setValue(c.discount, singleOf(rate, "折扣率"));
    else if (nullWhenBlank) rs.setValue(c.discount, QVariant());
    rs.setValue(c.cashDiscount, QVariant::fromValue(cashDiscountOf(rate)));
}

// A tiny unsigned big number (base 2^32, least significant limb first): enough to write an exact
// product of a Single and an amount in decimal.
struct BigNumber {
    std::vector<std::uint32_t> limbs;
    explicit BigNumber(unsigned __int128 v)
    {
        while (v) {
            limbs.push_back(std::uint32_t(v));
            v >>= 32;
        }
    }
    void multiply(std::uint32_t m)
    {
        std::uint64_t carry = 0;
        for (auto& l : limbs) {
            const std::uint64_t p = std::uint64_t(l) * m + carry;
            l = std::uint32_t(p);
            carry = p >> 32;
        }
        if (carry) limbs.push_back(std::uint32_t(carry));
    }
    std::string decimal() const
    {
        std::vector<std::uint32_t> n = limbs;
        std::string out;
        while (!n.empty()) {
            std::uint64_t rem = 0;
            for (size_t i = n.size(); i-- > 0;) {
                const std::uint64_t cur = (rem << 32) | n[i];
                n[i] = std::uint32_t(cur / 1000000000u);
                rem = cur % 1000000000u;
            }
            while (!n.empty() && n.back() == 0) n.pop_back();
            for (int k = 0; k < 9; ++k) {
                out.push_back(char('0' + rem % 10));
                rem /= 10;
            }
        }
        while (out.size() > 1 && out.back() == '0') out.pop_back();
        std::reverse(out.begin(), out.end());
        return out.empty() ? std::string("0") : out;
    }
};

}  // namespace

QString contractTotalText(float area, Currency price)
{
    if (!std::isfinite(area)) return singleText(area);
    if (area == 0 || price.units == 0) return QStringLiteral("0");
    const bool negative = (area < 0) != (price.units < 0);
    // |area| = m * 2^e exactly, m below 2^24.
    int exp = 0;
    const float mant = std::frexp(std::fabs(area), &exp);
    const auto m = std::uint32_t(std::ldexp(mant, 24));
    int e = exp - 24;
    const std::uint64_t u = price.units < 0 ? std::uint64_t(0) - std::uint64_t(price.units) : std::uint64_t(price.units);
    // value = m * u * 2^e / 10^4 = digits * 10^-scale
    BigNumber n((unsigned __int128)m * u);
    int scale = 4;
    for (; e > 0; --e) n.multiply(2);
    for (; e < 0; ++e) {
        n.multiply(5);   // 2^-1 = 5 * 10^-1
        ++scale;
    }
    std::string digits = n.decimal();
    int point = int(digits.size()) - scale;   // decimal exponent of the first digit, plus one
    // Fifteen significant digits, ties to even (an exact tie is rare but possible).
    if (digits.size() > 15) {
        const bool up = digits[15] > '5' ||
                        (digits[15] == '5' && (digits.find_first_not_of('0', 16) != std::string::npos ||
                                               (digits[14] - '0') % 2 == 1));
        digits.resize(15);
        if (up) {
            int i = 14;
            for (; i >= 0 && digits[size_t(i)] == '9'; --i) digits[size_t(i)] = '0';
            if (i >= 0) ++digits[size_t(i)];
            else {
                digits.insert(digits.begin(), '1');
                digits.pop_back();
                ++point;
            }
        }
    }
    while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
    const int x = point - 1;   // the exponent of the E form
    std::string out = negative ? "-" : "";
    if (x < -4 || x >= 15) {
        out += digits[0];
        if (digits.size() > 1) out += "." + digits.substr(1);
        out += x < 0 ? "E-" : "E+";
        const std::string ex = std::to_string(std::abs(x));
        out += (ex.size() < 2 ? "0" : "") + ex;
    } else if (point <= 0) {
        out += "0." + std::string(size_t(-point), '0') + digits;
    } else if (size_t(point) >= digits.size()) {
        out += digits + std::string(size_t(point) - digits.size(), '0');
    } else {
        out += digits.substr(0, size_t(point)) + "." + digits.substr(size_t(point));
    }
    return QString::fromLatin1(out.c_str());
}

Entered<QDate> enteredDate(const QString& text)
{
    static const QRegularExpression re(R"(^(\d{4})\s*[/\-.年]\s*(\d{1,2})\s*[/\-.月]\s*(\d{1,2})\s*日?$)");
    const auto m = re.match(text.trimmed());
    QDate d;
    if (m.hasMatch()) d = QDate(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
    return {text, d.isValid() ? std::optional<QDate>(d) : std::nullopt};
}

Entered<Currency> enteredAmount(const QString& text) { return {text, Currency::parse(text)}; }
Entered<Currency> enteredAmount(Currency amount) { return {amount.toString(), amount}; }

QString nextContractNumber(clsCurrentDb& db)
{
    // The highest number in use is the last row of the table in key order; max() finds it from the
    // key's index instead of reading every contract (on launch day each workstation asks for it).
    auto rs = db.OpenRecordset("select max(Pct_ID) from 合同");
    const QVariant highest = rs->value(0);
    rs->Close();
    if (highest.isNull()) return "1";   // the very first contract
    const qint64 last = highest.toLongLong();
    const auto next = last < INT32_MAX ? std::optional<qint64>(last + 1) : std::nullopt;
    if (!next) throw DbError("合同编号溢出。");
    return QString::number(*next);
}

ContractResult signContract(clsCurrentDb& db, const ContractDraft& d, const QString& screen)
{
    if (auto missing = missingField(d, true)) return *missing;

    ContractResult signedAs;
    try {
        // The sold check, the contract row and its plan rows land together or not at all; the
        // transaction's write lock makes the check and the insert one step for all workstations.
        Transaction t(db);
        auto rs = contractsOfUnit(db, d.unit);
        if (unitSold(*rs, d.unit, std::nullopt)) return soldRefusal();
        refuseHeldUnit(db, d.unit);
        rs->setAudited(false);   // one record for the contract and its plan, below
        const ContractColumns c(*rs);
        auto house = db.OpenRecordset("select 楼盘.*,户型.* from 楼盘,户型 where 楼盘.hos_id = ? and 楼盘.hos_hstid = 户型.Hst_ID", d.unit);
        const int askingPrice = house->fieldFor("hos_price");
        rs->AddNew();
        house->MoveFirst();
        rs->setValue(c.price, house->value(askingPrice));
        house->Close();

        // The number shown was the next free one when 新合同 was pressed; another workstation may
        // have signed under it since. Under the write lock the next free number is certain, so the
        // contract takes it (and the user is told) instead of being refused and tried again.
        const qint32 shown = contractNumberOf(d.number);
        qint32 id = shown;
        if (db.OpenRecordset("select 合同.Pct_ID from 合同 where 合同.Pct_ID = ?", qlonglong(shown))->RecordCount() > 0) {
            id = contractNumberOf(nextContractNumber(db));
            signedAs.message = QString("签订成功！合同编号 %1 已被其他合同使用，本合同改用合同编号 %2。").arg(shown).arg(id);
        }
        signedAs.number = QString::number(id);
        rs->setValue(c.id, id);
        rs->setValue(c.unit, d.unit);
        rs->setValue(c.buyer, d.buyer);
        rs->setValue(c.salesperson, d.salesperson);
        setRate(*rs, c, d.discountRate, false);
        rs->setValue(c.parkNo, textOrNull(d.parkNo));
        if (!d.parkPrice.text.trimmed().isEmpty()) rs->setValue(c.parkPrice, amountOf(d.parkPrice, "车位价款"));
        rs->setValue(c.baseNo, textOrNull(d.baseNo));
        if (!d.basePrice.isEmpty()) rs->setValue(c.basePrice, d.basePrice);
        rs->setValue(c.payMode, d.payMode);
        rs->setValue(c.bank, textOrNull(d.bank));
        rs->setValue(c.presignDate, d.presignDate);
        rs->setValue(c.signDate, d.signDate);
        rs->Update();
        QStringList changes = rs->lastChanges();
        rs->Close();
        changes << storeNewPlan(db, id, d.plan);
        notifyBoardChange(db, d.unit);
        writeAudit(db, {kAuditSign, screen, kContractTable, QString::number(id), changes});
        t.commit();
    } catch (const UnitHeldError&) {
        return heldRefusal();
    } catch (const std::exception& e) {
        return failed(e);   // everything was rolled back
    }
    return signedAs;
}

ContractResult amendContract(clsCurrentDb& db, const ContractDraft& d, const QString& screen)
{
    if (auto missing = missingField(d, false)) return *missing;

    ContractResult result;
    try {
        const QVariant n = numberParam(d.number);
        // The contract's columns and its plan rows are rewritten together or not at all. Moving the
        // contract onto a unit another contract names would sell that unit twice: the check shares
        // the transaction (and its write lock) with the change, as when signing.
        Transaction t(db);
        const std::optional<qint32> own = toInteger(n.toDouble());
        if (unitSold(*contractsOfUnit(db, d.unit), d.unit, own)) return soldRefusal();
        auto rs = db.OpenRecordset("select * from 合同 where 合同.Pct_ID = ?", n);
        const ContractColumns c(*rs);
        refuseHeldUnit(db, d.unit, rs->value(c.unit).toString());
        notifyBoardChange(db, rs->value(c.unit).toString());
        rs->setAudited(false);   // one record for the contract and its plan, below
        rs->setValue(c.unit, d.unit);
        rs->setValue(c.buyer, d.buyer);
        rs->setValue(c.salesperson, d.salesperson);
        setRate(*rs, c, d.discountRate, true);
        rs->setValue(c.parkNo, textOrNull(d.parkNo));
        if (!d.parkPrice.text.trimmed().isEmpty()) rs->setValue(c.parkPrice, amountOf(d.parkPrice, "车位价款"));
        rs->setValue(c.baseNo, textOrNull(d.baseNo));
        rs->setValue(c.basePrice, textOrNull(d.basePrice));
        rs->setValue(c.payMode, d.payMode);
        rs->setValue(c.bank, textOrNull(d.bank));
        rs->setValue(c.presignDate, d.presignDate);
        rs->setValue(c.signDate, d.signDate);
        rs->Update();
        QStringList changes = rs->lastChanges();
        const QString key = rs->RecordCount() > 0 ? rs->auditKey() : d.number;
        rs->Close();

        auto plan = db.OpenRecordset("select * from 预计付款 where 预计付款.Add_pactid = ?", n);
        plan->setAudited(false);
        const PlanColumns pc(*plan);
        const int count = plan->RecordCount();
        plan->MoveFirst();
        for (int i = 1; i <= count; ++i) {
            if (i > d.plan.size() || !d.plan[i - 1].paid)
                throw DbError("付款计划表格中没有第 " + QString::number(i) +
                              " 行的日期、金额和是否已付款（下标越界）。请从列表中重新选择该合同后再修改。");
            const PlanRowDraft& row = d.plan[i - 1];
            result.planRow = i;
            result.planColumn = 0;
            plan->setValue(pc.contract, n);
            plan->setValue(pc.date, dateOf(row.date, QString("第 %1 行的预计付款日期").arg(i)));
            result.planColumn = 1;
            plan->setValue(pc.amount, amountOf(row.amount, QString("第 %1 行的预计付款金额").arg(i)));
            result.planColumn = 2;
            plan->setValue(pc.paid, *row.paid);
            plan->Update();
            changes << planLines(i, plan->lastChanges());
            plan->MoveNext();
        }
        plan->Close();
        notifyBoardChange(db, d.unit);
        writeAudit(db, {kAuditAmend, screen, kContractTable, key, changes});
        t.commit();
    } catch (const UnitHeldError&) {
        ContractResult r = heldRefusal();
        r.planRow = result.planRow;
        r.planColumn = result.planColumn;
        return r;
    } catch (const std::exception& e) {
        ContractResult r = failed(e);
        r.planRow = result.planRow;
        r.planColumn = result.planColumn;
        return r;
    }
    return result;
}

ContractResult voidContract(clsCurrentDb& db, const QString& number, const QString& screen)
{
    try {
        const QVariant n = numberParam(number);
        // The contract and its plan rows go together or not at all.
        Transaction t(db);
        auto rs = db.OpenRecordset("select * from 合同 where 合同.Pct_ID = ?", n);
        rs->setAudited(false);   // one record for the contract and its plan, below
        const ContractColumns c(*rs);
        rs->MoveFirst();
        notifyBoardChange(db, rs->value(c.unit).toString());
        const QString key = rs->auditKey();
        rs->Delete();
        QStringList changes = rs->lastChanges();
        rs->Close();
        auto plan = db.OpenRecordset("select * from 预计付款 where 预计付款.Add_pactid = ?", n);
        plan->setAudited(false);
        const int count = plan->RecordCount();
        plan->MoveFirst();
        for (int i = 0; i < count; ++i) {
            plan->Delete();   // the following row becomes current
            changes << planLines(i + 1, plan->lastChanges());
        }
        plan->Close();
        writeAudit(db, {kAuditVoid, screen, kContractTable, key, changes});
        t.commit();
    } catch (const std::exception& e) {
        return failed(e);
    }
    return {};
}

ContractRecord loadContract(clsCurrentDb& db, const QString& number)
{
    ContractRecord r;
    r.number = number;
    const QVariant n = numberParam(number);
    try {
        auto rs = db.OpenRecordset("select 合同.*,楼盘.* from 合同,楼盘 where 合同.Pct_ID = ? and 合同.Pct_houseID = 楼盘.hos_id", n);
        r.queried = true;
        const ContractColumns c(*rs);
        r.unit = rs->text(c.unit);
        r.buyer = rs->text(c.buyer);
        r.salesperson = rs->text(c.salesperson);
        r.price = rs->text(c.price);
        r.discountRate = rs->text(c.discount);
        r.cashDiscount = rs->text(c.cashDiscount);
        r.parkNo = rs->text(c.parkNo);
        r.parkPrice = rs->text(c.parkPrice);
        r.baseNo = rs->text(c.baseNo);
        r.basePrice = rs->text(c.basePrice);
        r.payMode = rs->text(c.payMode);
        r.bank = rs->text(c.bank);
        r.presignDate = rs->value(c.presignDate).toDate();
        r.signDate = rs->value(c.signDate).toDate();
        rs->Close();
        r.hasContract = true;

        rs = db.OpenRecordset("select 客户资料.* ,合同.* ,售楼人员.* from 客户资料, 合同,售楼人员 where  合同.Pct_ID = ? and "
                              "合同.pct_buyerid = 客户资料.Hon_ID and 合同.Pct_salesID = 售楼人员.Sal_ID", n);
        const int buyerName = rs->fieldFor("Hon_name"), salespersonName = rs->fieldFor("Sal_name");
        r.buyerName = rs->text(buyerName);
        r.salespersonName = rs->text(salespersonName);
        rs->Close();
        r.hasNames = true;

        rs = db.OpenRecordset("select 合同.*,楼盘.*,户型.* from 合同,楼盘,户型 where  合同.Pct_ID = ? and "
                              "合同.Pct_houseID = 楼盘.hos_id  and 楼盘.hos_hstid = 户型.Hst_ID", n);
        const int price = rs->fieldFor("hos_price"), area = rs->fieldFor("Hst_buildarea"),
                  type = rs->fieldFor("Hst_type");
        r.unitPrice = rs->text(price);
        r.unitArea = rs->text(area);
        r.unitType = rs->text(type);
        // The Single area times the price, to 15 digits as the screen has always shown it.
        r.total = contractTotalText(float(rs->value(area).toDouble()), currencyOf(rs->value(price)).value_or(Currency{}));
        rs->Close();
        r.hasUnit = true;
    } catch (const std::exception& e) {
        r.failure = describe(e);
        return r;
    }
    try {
        auto rs = db.OpenRecordset("select 预计付款.* from 预计付款 where 预计付款.Add_pactid = ?", n);
        const PlanColumns c(*rs);
        for (rs->MoveFirst(); !rs->Eof(); rs->MoveNext())
            r.plan.push_back({rs->text(c.date), rs->text(c.amount), rs->text(c.paid)});
        rs->Close();
        r.hasPlan = true;
    } catch (const std::exception& e) {
        r.planFailure = describe(e);
    }
    return r;
}

}  // namespace qv
