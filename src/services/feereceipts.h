#pragma once
// 收费: the fee receipt (cable TV, telephone, gas, ...). Saving one row of 收费 with its audit record
// in one write transaction, and the receipt numbers. No widget and no prompt here: the screen copies
// its boxes into a FeeReceipt, shows what the result says and keeps the printing.
#include "core/db/currentdb.h"
#include "model/values.h"
#include <QDate>
#include <QString>
#include <array>
#include <optional>

namespace qv {

// The fee items in the order of the receipt's rows and of the 收费 columns fee_cabletv .. fee_deposit.
inline constexpr int kFeeItems = 6;
const std::array<QString, kFeeItems>& feeItemNames();     // "有线电视费", ..., "押金"

// The receipt number as the receipt prints it: six digits, zero-filled ("000042").
QString feeNumberText(qint64 number);
// The number a new receipt screen starts with: one past the count of stored receipts.
qint64 firstFeeNumber(clsCurrentDb& db);
// One past the highest number stored; throws DbError ("收费单号溢出。") past the 32-bit range.
qint64 nextFreeFeeNumber(clsCurrentDb& db);

struct FeeReceipt {
    qint64 number = 0;                                   // the receipt's №
    QString unit;                                        // 缴费楼盘编号, as typed
    std::array<std::optional<Currency>, kFeeItems> amounts{};   // empty where the text typed is no number
    QDate date;                                          // the date of saving
    QString collector;                                   // 收款人; blank is stored as null
    QString payer;                                       // 交款人; blank is stored as null
    bool savedHere = false;                              // this screen saved this number already
};

enum class FeeOutcome {
    Saved,
    BlankUnit,        // "楼盘编号不能为空！"
    NotANumber,       // "<item>请输入数字！" (item: amountItem)
    Overflow,         // "溢出": the total, or the total in capital numerals, is out of range
    AlreadySaved,     // "收费单号<n>已经保存过，不能重复保存！"
    NumberTaken,      // another workstation stored the number meanwhile; nextNumber is the one to use
};

enum class FeeField { None, Unit, Amount };

struct FeeResult {
    FeeOutcome outcome = FeeOutcome::Saved;
    QString message;                  // the text the screen shows ("保存成功！" when saved)
    FeeField focus = FeeField::None;
    int amountItem = -1;              // with FeeField::Amount: which item (0 .. kFeeItems - 1)
    std::optional<Currency> total;    // set once every amount was read and summed
    QString totalInWords;             // the total in Chinese capital numerals, with total
    qint64 nextNumber = 0;            // with NumberTaken
    bool ok() const { return outcome == FeeOutcome::Saved; }
};

// The checks that need no database, in the screen's order: the unit, then each amount in turn (a
// non-number, then the running total's range), then the total in capital numerals. Saved means the
// receipt may be stored; total and totalInWords are filled then.
FeeResult checkFeeReceipt(const FeeReceipt& receipt);

// checkFeeReceipt, then, in one write transaction: the number check (AlreadySaved when savedHere,
// NumberTaken otherwise) and the new row with its audit record ("新增", `screen`). Failures of the
// database itself are thrown as DbError.
FeeResult saveFeeReceipt(clsCurrentDb& db, const FeeReceipt& receipt, const QString& screen);

}  // namespace qv
