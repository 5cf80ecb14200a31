#include "services/feereceipts.h"
#include "core/db/dberror.h"
#include "model/chineseformat.h"
#include <limits>

namespace qv {

namespace {
const QString kTable = QStringLiteral("收费");
// The 收费 columns of the fee items, in the order of feeItemNames().
const std::array<QString, kFeeItems> kItemColumns = {"fee_cabletv", "fee_phone", "fee_gas",
                                                      "fee_public", "fee_other", "fee_deposit"};

FeeResult refusal(FeeOutcome outcome, const QString& message, FeeField focus = FeeField::None)
{
    FeeResult r;
    r.outcome = outcome;
    r.message = message;
    r.focus = focus;
    return r;
}
}  // namespace

const std::array<QString, kFeeItems>& feeItemNames()
{
    static const std::array<QString, kFeeItems> names = {"有线电视费", "电话调试费", "煤气管道费",
                                                         "公用设施使用费", "其他费用", "押金"};
    return names;
}

QString feeNumberText(qint64 number)
{
    return QString("%1").arg(number, 6, 10, QChar('0'));
}

qint64 firstFeeNumber(clsCurrentDb& db)
{
    auto rs = db.OpenRecordset("select count(*) as receipts from " + kTable);
    return rs->value("receipts").toLongLong() + 1;
}

qint64 nextFreeFeeNumber(clsCurrentDb& db)
{
    auto rs = db.OpenRecordset("select max(fee_ID) as highest from " + kTable);
    const QVariant v = rs->RecordCount() > 0 ? rs->value("highest") : QVariant();
    const qint64 highest = v.isValid() && !v.isNull() ? v.toLongLong() : 0;
    if (highest >= std::numeric_limits<qint32>::max()) throw DbError("收费单号溢出。");
    return highest + 1;
}

FeeResult checkFeeReceipt(const FeeReceipt& receipt)
{
    if (receipt.unit.trimmed().isEmpty())
        return refusal(FeeOutcome::BlankUnit, "楼盘编号不能为空！", FeeField::Unit);
    // An exact fixed-point sum; an amount that is no number is reported before anything is stored.
    Currency total;
    for (int i = 0; i < kFeeItems; ++i) {
        if (!receipt.amounts[i]) {
            FeeResult r = refusal(FeeOutcome::NotANumber, feeItemNames()[i] + "请输入数字！", FeeField::Amount);
            r.amountItem = i;
            return r;
        }
        const auto sum = Currency::checkedAdd(total, *receipt.amounts[i]);
        if (!sum) return refusal(FeeOutcome::Overflow, "溢出");
        total = *sum;
    }
    const auto words = ChineseFormat(total);
    if (!words) return refusal(FeeOutcome::Overflow, "溢出");
    FeeResult r;
    r.outcome = FeeOutcome::Saved;
    r.total = total;
    r.totalInWords = *words;
    return r;
}

FeeResult saveFeeReceipt(clsCurrentDb& db, const FeeReceipt& receipt, const QString& screen)
{
    FeeResult r = checkFeeReceipt(receipt);
    if (!r.ok()) return r;
    const QString numberText = feeNumberText(receipt.number);

    // fee_ID is the key of 收费: a number stored already (a second 保存 of this receipt, or another
    // workstation's receipt) is refused instead of storing two receipts under one number. The check
    // and the receipt share one write transaction: no other workstation can store the number between.
    Transaction t(db);
    auto rs = db.OpenRecordset("select * from " + kTable + " where fee_ID = ?",
                               receipt.number);
    if (rs->RecordCount() > 0) {
        if (receipt.savedHere) {
            r.outcome = FeeOutcome::AlreadySaved;
            r.message = "收费单号" + numberText + "已经保存过，不能重复保存！";
            return r;
        }
        // The typed amounts stay on the screen; the receipt takes the next free number for the next 保存.
        r.outcome = FeeOutcome::NumberTaken;
        r.nextNumber = nextFreeFeeNumber(db);
        r.message = "收费单号" + numberText + "已被其他收费单使用，本收费单没有保存。已改用新的收费单号" +
                    feeNumberText(r.nextNumber) + "，请核对后再按“保存”。";
        return r;
    }
    rs->setAuditScreen(screen);
    rs->AddNew();
    rs->setValue("fee_ID", receipt.number);
    rs->setValue("fee_houseID", receipt.unit);
    rs->setValue("Fee_date", receipt.date);
    for (int i = 0; i < kFeeItems; ++i) rs->setValue(kItemColumns[i], QVariant::fromValue(*receipt.amounts[i]));
    // Collector and payer may be left blank: a blank one is stored as null.
    rs->setValue("fee_skr", receipt.collector.isEmpty() ? QVariant() : QVariant(receipt.collector));
    rs->setValue("fee_jkr", receipt.payer.isEmpty() ? QVariant() : QVariant(receipt.payer));
    rs->Update();      // writes the audit record inside this transaction
    t.commit();
    r.message = "保存成功！";
    return r;
}

}  // namespace qv
