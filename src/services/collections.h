#pragma once
// 收款登记: money received towards a sold unit, recorded against the contract that sold it. Recording
// and deleting a collection, each with its audit record in one write transaction, and reading one
// back. No widget and no prompt here: the receipt screen copies its boxes into a CollectionDraft and
// shows what the result says.
#include "core/db/currentdb.h"
#include "model/values.h"
#include <QDate>
#include <QString>
#include <optional>

namespace qv {

// The contract that sold the unit (the unit number exactly as given), if any.
std::optional<qint64> contractOfUnit(clsCurrentDb& db, const QString& unit);
// Collection numbers run "SK00001", "SK00002", ...: one past the highest stored.
QString nextCollectionNumber(clsCurrentDb& db);

struct CollectionDraft {
    QString unit;                      // 缴款楼盘编号, as typed
    std::optional<Currency> amount;    // empty when the text typed is no number
    QString manner;                    // 交款方式
    QString collector;                 // 收款人
    QString payer;                     // 交款人
    QDate date;                        // the date of saving
};

enum class CollectionOutcome {
    Saved,
    BlankUnit,      // "楼盘编号不能为空！"
    NoContract,     // "该楼盘还没有签订合同！" (also when the contract was voided meanwhile)
    NotANumber,     // "收款金额请输入数字！"
    Overflow,       // "溢出": the amount in capital numerals is out of range
};

enum class CollectionField { None, Unit, Amount };

struct CollectionResult {
    CollectionOutcome outcome = CollectionOutcome::Saved;
    QString message;                       // "保存成功！" when saved
    CollectionField focus = CollectionField::None;
    QString number;                        // the new collection's number, when saved
    QString amountInWords;                 // the amount in Chinese capital numerals, when saved
    bool ok() const { return outcome == CollectionOutcome::Saved; }
};

// Checks in this order: the unit, its contract, the amount, the amount in capital numerals. Then, in
// one write transaction, the contract again, the next number and the new row with its audit record
// ("新增", `screen`): two workstations never take one number, and a contract voided meanwhile is not
// recorded against. Failures of the database itself are thrown as DbError.
CollectionResult recordCollection(clsCurrentDb& db, const CollectionDraft& draft, const QString& screen);

enum class CollectionDeleteOutcome { Deleted, AlreadyGone };
// Deletes the collection with its audit record ("删除", `screen`) in one write transaction;
// AlreadyGone when another workstation removed it first.
CollectionDeleteOutcome deleteCollection(clsCurrentDb& db, const QString& number, const QString& screen);

struct StoredCollection {
    QString number;
    qint64 contract = 0;
    QString unit;
    QDate date;
    Currency amount;
    QString manner, collector, payer;
};
// One stored collection; nothing when there is none of that number. Throws DbError ("溢出") for an
// amount out of the currency range.
std::optional<StoredCollection> findCollection(clsCurrentDb& db, const QString& number);

}  // namespace qv
