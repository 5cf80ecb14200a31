#pragma once
// Units withheld from sale (销控保留), and the change notice the sales board listens for. Every
// operation owns its write transaction and writes the audit trail inside it, so a hold and the
// signing of the same unit by two workstations at once cannot both land.
#include "core/db/currentdb.h"
#include <QString>
#include <stdexcept>

namespace qv {

// The refusal of signing (or amending a contract onto) a held unit.
extern const QString kHeldUnitRefusal;    // "此房已保留，不能签订合同！"
extern const QString kSoldUnitRefusal;    // "此房已售出！"

// Thrown by refuseHeldUnit inside the caller's transaction; the screen shows what() as its refusal.
class UnitHeldError : public std::runtime_error {
public:
    UnitHeldError();
    QString message() const { return kHeldUnitRefusal; }
};

// Inside the caller's write transaction (signing, amending): throws UnitHeldError when `unit` is held.
// A contract that stays on its own unit (`currentUnit`, when amending) is not refused.
void refuseHeldUnit(clsCurrentDb& db, const QString& unit, const QString& currentUnit = QString());

bool isHeld(clsCurrentDb& db, const QString& unit);

enum class HoldOutcome { Done, Sold, AlreadyHeld, NotHeld, NoSuchUnit };

// Holds the unit for `user` with the reason, now; refused when a contract names it, when it is held
// already or when there is no such unit. `screen` is the caption recorded in the audit trail.
HoldOutcome holdUnit(clsCurrentDb& db, const QString& unit, const QString& reason, const QString& user,
                     const QString& screen);
// Releases the hold; NotHeld when there is none (another workstation released it meanwhile).
HoldOutcome releaseUnit(clsCurrentDb& db, const QString& unit, const QString& screen);

// The notice channel of the sales board. Called inside a write transaction that changes what the
// board shows (sign, amend, void, hold, release): on PostgreSQL the listeners get the notice with the
// changed building when the transaction commits; on SQLite it does nothing (the board watches the
// file's change counter instead).
extern const QString kBoardChannel;       // "quvela_board"
void notifyBoardChange(clsCurrentDb& db, const QString& unit);

}  // namespace qv
