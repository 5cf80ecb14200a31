#pragma once
// Sales contracts (售楼合同) with their payment plan (预计付款): signing, amending, voiding and
// reading one back. Each operation owns its write transaction and writes its one audit record
// inside it, so a contract never lands without its plan rows and its record, nor they without it.
// No widget and no prompt here: the contract screen copies its fields into a ContractDraft, calls
// one of these and shows the returned outcome.
#include "core/db/currentdb.h"
#include "model/values.h"
#include <QDate>
#include <QString>
#include <QVector>
#include <optional>

namespace qv {

// A value as the user typed it: the text (messages quote it) and what it reads as, if anything.
// The operations refuse an unreadable value at the very point of the work where it is stored, so a
// sold unit is reported before a mistyped amount, as users know it.
template <typename T>
struct Entered {
    QString text;
    std::optional<T> value;
};

// "2026/9/1", also with "-" or "." or as "2026年9月1日"; no value when it is not a real date.
Entered<QDate> enteredDate(const QString& text);
// An amount, read exactly (no binary fraction on the way); no value when it is not a number.
Entered<Currency> enteredAmount(const QString& text);
Entered<Currency> enteredAmount(Currency amount);

// One row of the payment plan as the grid holds it.
struct PlanRowDraft {
    Entered<QDate> date;
    Entered<Currency> amount;
    // 是/否 as shown; none while the plan is in the entry layout (a new contract has no such column).
    std::optional<QString> paid;
};

// What the contract screen holds: the contract's fields and its plan rows.
struct ContractDraft {
    QString number;               // 合同编号 as shown (given by nextContractNumber or by the list)
    QString unit;                 // 购买楼盘编号
    QString buyer;                // 购买人身份证号
    QString salesperson;          // 销售人员编号
    QString discountRate;         // 折扣率 in percent, as typed; blank for none
    QString parkNo;               // 车位编号
    Entered<Currency> parkPrice;  // 车位价款; a blank text keeps what is stored
    QString baseNo;               // 地下室编号
    QString basePrice;            // 地下室价款: a text column, stored as typed
    QString payMode;              // 付款方式
    QString bank;                 // 贷款银行
    QDate presignDate;            // 认购日期
    QDate signDate;               // 合同签订日期
    // Signing stores every row given here (paid "否"); amending rewrites the stored rows in order
    // from these and ignores rows beyond them.
    QVector<PlanRowDraft> plan;
};

enum class ContractOutcome {
    Ok,
    MissingUnit,          // "楼盘编号不能为空！" (signing only)
    MissingBuyer,         // "购买人身份证号不能为空！"
    MissingSalesperson,   // "销售人员编号不能为空！"
    UnitSold,             // "此房已售出！": another contract names the unit
    UnitHeld,             // "此房已保留，不能签订合同！"
    ChangedMeanwhile,     // another workstation changed or removed a row being written
    Failed,               // anything else: an unreadable value, no such contract or unit, the database
};

// The field the screen puts the cursor in after a refusal.
enum class ContractField { None, Unit, Buyer, Salesperson };

struct ContractResult {
    ContractOutcome outcome = ContractOutcome::Ok;
    // What the user is told: the refusal, or the failure's description. When Ok: empty, or the
    // success message saying that the contract took another number than the one shown.
    QString message;
    ContractField focus = ContractField::None;
    // Signing, when Ok: the number the contract was stored under.
    QString number;
    // Amending: the last plan cell the work reached (row from 1; column 0 date, 1 amount, 2 paid),
    // so the grid's current cell follows it; row 0 when none was reached.
    int planRow = 0;
    int planColumn = 0;
    bool ok() const { return outcome == ContractOutcome::Ok; }
};

// The number a new contract gets: the last contract's number plus one ("1" for the very first).
QString nextContractNumber(clsCurrentDb& db);

// Stores the contract with the unit's asking price and its plan rows (all unpaid) under
// draft.number, or under the next free number when another contract took draft.number meanwhile.
// Refused when the unit, buyer or salesperson is blank (in that order), when any contract names the
// unit, or when it is held. `screen` is the caption the audit trail records.
ContractResult signContract(clsCurrentDb& db, const ContractDraft& draft, const QString& screen);
// Rewrites contract draft.number and its stored plan rows. Refused when the buyer or salesperson is
// blank, when another contract names the unit, or when the unit is held (unless it is the
// contract's own); failed when the draft has fewer plan rows (with their paid column) than stored.
ContractResult amendContract(clsCurrentDb& db, const ContractDraft& draft, const QString& screen);
// Deletes contract `number` with its plan rows.
ContractResult voidContract(clsCurrentDb& db, const QString& number, const QString& screen);

// A stored contract as the screen shows it: every field in its text form.
struct ContractRecord {
    QString number;
    // Read in steps; a step that fails leaves its part (and the later ones) unread. `queried`: the
    // contract's look-up ran (it may have found nothing).
    bool queried = false;
    bool hasContract = false, hasNames = false, hasUnit = false, hasPlan = false;
    QString unit, buyer, salesperson, price, discountRate, cashDiscount, parkNo, parkPrice, baseNo,
        basePrice, payMode, bank;
    QDate presignDate, signDate;
    QString buyerName, salespersonName;                        // 购买人姓名, 销售员姓名
    QString unitPrice, unitArea, unitType;                      // 报价, 面积, 户型 of the unit
    QString total;                                              // 合同总价: area times price
    struct PlanRow { QString date, amount, paid; };
    QVector<PlanRow> plan;
    // The description of what could not be read; empty when everything was.
    QString failure;
    QString planFailure;                                        // reading the plan rows failed
};

// Reads contract `number` (as the list shows it) with its buyer's and salesperson's names, its
// unit's details and its plan.
ContractRecord loadContract(clsCurrentDb& db, const QString& number);

// The contract total as the screen has always shown it: the unit type's build area (a Single)
// times the unit's asking price, to 15 significant digits, computed exactly.
QString contractTotalText(float area, Currency price);

}  // namespace qv
