/*
 * Keeps units on hold in the hold table, tells callers when a held unit may not be signed, and
 * announces board changes. holdUnit and releaseUnit each run their checks, the change and its
 * audit record inside one Transaction. Both send the board notification before commit, and they
 * commit only after every step succeeds. refuseHeldUnit is the check to call before signing a
 * contract on a unit.
 */
#include "services/holds.h"
#include "core/db/audit.h"
#include "model/schema.h"
#include <QDateTime>

namespace qv {

const QString kHeldUnitRefusal = QStringLiteral("此房已保留，不能签订合同！");
const QString kSoldUnitRefusal = QStringLiteral("此房已售出！");
const QString kBoardChannel = QStringLiteral("quvela_board");

UnitHeldError::UnitHeldError() : std::runtime_error(kHeldUnitRefusal.toStdString()) {}

bool isHeld(clsCurrentDb& db, const QString& unit)
{
    // The unit is compared exactly as passed; refuseHeldUnit trims it before asking.
    return db.OpenRecordset("select hold_houseID from " + kHoldTable + " where hold_houseID = ?",
                            QVariantList{unit})
               ->RecordCount() > 0;
}

void refuseHeldUnit(clsCurrentDb& db, const QString& unit, const QString& currentUnit)
{
    // A null currentUnit skips this comparison, so any held unit is refused. Otherwise a unit
    // equal to currentUnit after trimming is let through.
    if (!currentUnit.isNull() && unit.trimmed() == currentUnit.trimmed()) return;
    if (isHeld(db, unit.trimmed())) throw UnitHeldError();
}

namespace {
bool isSold(clsCurrentDb& db, const QString& unit)
{
    // A unit counts as sold once any 合同 row names it.
    return db.OpenRecordset("select Pct_ID from 合同 where Pct_houseID = ?", QVariantList{unit})->RecordCount() > 0;
}
}  // namespace

HoldOutcome holdUnit(clsCurrentDb& db, const QString& unit, const QString& reason, const QString& user,
                     const QString& screen)
{
    // The sold check and the hold share the write lock with signing: one of the two wins.
    Transaction t(db);
    // The checks run in order: unknown unit, then sold, then already held. The first one that
    // applies is returned, and nothing is inserted or audited.
    if (db.OpenRecordset("select hos_id from 楼盘 where hos_id = ?", QVariantList{unit})->RecordCount() == 0)
        return HoldOutcome::NoSuchUnit;
    if (isSold(db, unit)) return HoldOutcome::Sold;
    if (isHeld(db, unit)) return HoldOutcome::AlreadyHeld;
    const QString now = QDateTime::currentDateTime().toString("yyyy-MM-dd HH:mm:ss");
    // An empty reason is stored as null.
    db.ExeSql("insert into " + kHoldTable + " (hold_houseID, hold_reason, hold_user, hold_time) values (?, ?, ?, ?)",
              QVariantList{unit, reason.isEmpty() ? QVariant() : QVariant(reason), user, now});
    // Each audit change records a null old value, since the hold did not exist before.
    writeAudit(db, {"保留", screen, kHoldTable, unit,
                    {auditChange("hold_reason", QVariant(), reason), auditChange("hold_user", QVariant(), user),
                     auditChange("hold_time", QVariant(), now)}});
    notifyBoardChange(db, unit);
    t.commit();
    return HoldOutcome::Done;
}

HoldOutcome releaseUnit(clsCurrentDb& db, const QString& unit, const QString& screen)
{
    Transaction t(db);
    auto rs = db.OpenRecordset("select hold_reason, hold_user, hold_time from " + kHoldTable + " where hold_houseID = ?", QVariantList{unit});
    if (rs->RecordCount() == 0) return HoldOutcome::NotHeld;
    // The old values are read before the delete so the audit records what was removed. The
    // recordset is closed before the delete runs.
    QStringList changes{auditChange("hold_reason", rs->value(0), QVariant()),
                        auditChange("hold_user", rs->value(1), QVariant()),
                        auditChange("hold_time", rs->value(2), QVariant())};
    rs->Close();
    db.ExeSql("delete from " + kHoldTable + " where hold_houseID = ?", QVariantList{unit});
    writeAudit(db, {"取消保留", screen, kHoldTable, unit, changes});
    notifyBoardChange(db, unit);
    t.commit();
    return HoldOutcome::Done;
}

void notifyBoardChange(clsCurrentDb& db, const QString& unit)
{
    const QString sql = db.dialect().notifyStatement();
    // A dialect without a notify statement gives an empty text, and nothing is sent.
    if (sql.isEmpty()) return;
    // The payload is the building (characters 1-2 of the unit number): a board re-reads only that one.
    db.ExeSql(sql, QVariantList{kBoardChannel, unit.trimmed().left(2)});
}

}  // namespace qv
