/*
 * Records money received for a unit against the contract that sold it, and deletes or reads back
 * such records by their "SK" number. recordCollection checks the draft before opening a
 * transaction. Inside it, it checks the contract again, takes the next number and adds the row,
 * then commits. The audit record is written by the recordset's Update or Delete inside the same
 * transaction. All three operations find rows through the same lookup by number.
 */
#include "services/collections.h"
#include "core/db/dberror.h"
#include "model/chineseformat.h"
#include <QRegularExpression>

namespace qv {

namespace {
const QString kTable = QStringLiteral("收款登记");
// Shared by recording, deleting and finding. When recording, opening it on a fresh number yields
// an empty set to add into.
const QString kByNumber = "select * from " + kTable + " where icm_ID = ?";

// A refusal leaves number and amountInWords empty, and ok() is false.
CollectionResult refusal(CollectionOutcome outcome, const QString& message, CollectionField focus)
{
    CollectionResult r;
    r.outcome = outcome;
    r.message = message;
    r.focus = focus;
    return r;
}
}  // namespace

std::optional<qint64> contractOfUnit(clsCurrentDb& db, const QString& unit)
{
    auto rs = db.OpenRecordset("select Pct_ID from 合同 where Pct_houseID = ?", unit);
    // No contract row for the unit gives nothing.
    if (rs->RecordCount() == 0) return std::nullopt;
    return rs->value("Pct_ID").toLongLong();
}

QString nextCollectionNumber(clsCurrentDb& db)
{
    // Only "SK" followed by 1 to 18 digits counts, so other "SK…" ids are ignored. Eighteen digits
    // always fit in qint64.
    static const QRegularExpression pattern("^SK(\\d{1,18})$");
    auto rs = db.OpenRecordset("select icm_ID from " + kTable + " where icm_ID like 'SK%'");
    const int column = rs->fieldIndex("icm_ID");
    qint64 highest = 0;
    for (int r = 0; r < rs->RecordCount(); ++r) {
        const auto m = pattern.match(rs->row(r).value(column).toString());
        if (m.hasMatch()) highest = std::max(highest, m.captured(1).toLongLong());
    }
    // Pads to five digits: a highest of SK00041 gives "SK00042", and an empty table gives
    // "SK00001". Past 99999 the number simply grows wider, as in "SK100000".
    return QString("SK%1").arg(highest + 1, 5, 10, QChar('0'));
}

CollectionResult recordCollection(clsCurrentDb& db, const CollectionDraft& draft, const QString& screen)
{
    const QString noContract = QStringLiteral("该楼盘还没有签订合同！");
    if (draft.unit.trimmed().isEmpty())
        return refusal(CollectionOutcome::BlankUnit, "楼盘编号不能为空！", CollectionField::Unit);
    // An early check so the user is refused before any transaction is opened. It is repeated under
    // the transaction.
    if (!contractOfUnit(db, draft.unit)) return refusal(CollectionOutcome::NoContract, noContract, CollectionField::Unit);
    if (!draft.amount) return refusal(CollectionOutcome::NotANumber, "收款金额请输入数字！", CollectionField::Amount);
    const auto words = ChineseFormat(*draft.amount);
    // No capital-numeral form means the amount is out of range. No field is focused.
    if (!words) return refusal(CollectionOutcome::Overflow, "溢出", CollectionField::None);

    // Opened before the recheck so the contract check, the numbering and the insert happen under
    // one write transaction.
    Transaction t(db);
    const auto contract = contractOfUnit(db, draft.unit);
    if (!contract) return refusal(CollectionOutcome::NoContract, noContract, CollectionField::Unit);
    const QString number = nextCollectionNumber(db);
    auto rs = db.OpenRecordset(kByNumber, number);
    rs->setAuditScreen(screen);
    rs->AddNew();
    rs->setValue("icm_ID", number);
    rs->setValue("icm_pactid", *contract);
    rs->setValue("icm_houseID", draft.unit);
    rs->setValue("icm_date", draft.date);
    rs->setValue("icm_money", QVariant::fromValue(*draft.amount));
    rs->setValue("icm_paymode", draft.manner);
    rs->setValue("icm_skr", draft.collector);
    rs->setValue("icm_jkr", draft.payer);
    rs->Update();      // writes the audit record inside this transaction
    t.commit();

    CollectionResult r;
    r.message = "保存成功！";
    r.number = number;
    r.amountInWords = *words;
    return r;
}

CollectionDeleteOutcome deleteCollection(clsCurrentDb& db, const QString& number, const QString& screen)
{
    Transaction t(db);
    auto rs = db.OpenRecordset(kByNumber, number);
    // Returns without committing when the row is already gone.
    if (rs->RecordCount() == 0) return CollectionDeleteOutcome::AlreadyGone;
    rs->setAuditScreen(screen);
    rs->Delete();      // writes the audit record inside this transaction
    t.commit();
    return CollectionDeleteOutcome::Deleted;
}

std::optional<StoredCollection> findCollection(clsCurrentDb& db, const QString& number)
{
    auto rs = db.OpenRecordset(kByNumber, number);
    if (rs->RecordCount() == 0) return std::nullopt;
    const auto amount = currencyOf(rs->value("icm_money"));
    // A stored amount that is not a valid currency value is thrown as DbError rather than
    // returned.
    if (!amount) throw DbError("溢出");
    StoredCollection c;
    c.number = rs->text("icm_ID");
    c.contract = rs->value("icm_pactid").toLongLong();
    c.unit = rs->text("icm_houseID");
    c.date = rs->value("icm_date").toDate();
    c.amount = *amount;
    c.manner = rs->text("icm_paymode");
    c.collector = rs->text("icm_skr");
    c.payer = rs->text("icm_jkr");
    return c;
}

}  // namespace qv
