#pragma once
// Overdue instalments: which contracts have plan rows past their date and not marked paid, by how
// much and since when. GUI-free; the overdue query screen, the main window's count and the payment
// letters use it. Nothing here writes.
//
// A plan row is overdue on an as-of date when its date lies before that date and its paid text,
// without surrounding blanks, is not "是". A row not marked paid whose date or amount cannot be read
// is never overdue; such rows are counted so that the screen can say so.
#include "services/paidflag.h"
#include <QDate>
#include <QObject>
#include <QString>
#include <QVariantList>
#include <QVector>
#include "model/values.h"

namespace qv {

class clsCurrentDb;
class Dialect;

struct OverdueCriteria {
    QDate asOf;
    QString building;      // the first characters of the unit number; empty: every building
    QString salesperson;   // a staff number or a staff name, matched whole; empty: everyone
    int minDays = 0;       // contracts overdue for fewer days are left out
    // The whole development as of that day, as the main window counts it.
    bool isWholeDevelopment() const { return building.trimmed().isEmpty() && salesperson.trimmed().isEmpty() && minDays <= 0; }
};

struct OverdueContract {
    qint64 contractId = 0;
    QString unit;
    QString buyerName, buyerMobile, buyerPhone, buyerAddress;   // empty when the buyer row is missing
    QString salesId, salesName;
    int overdueRows = 0;
    QDate earliestDue;
    int days = 0;                  // as-of date minus the earliest overdue date
    Currency overdueAmount;        // the sum of the overdue rows
    Currency collected;            // the sum of the contract's recorded collections
    QString totalPrice;            // gross area x asking price, as the contract screen shows it; empty without unit
};

struct OverdueResult {
    QVector<OverdueContract> contracts;   // longest overdue first, then by contract number
    Currency total;                       // of overdueAmount
    int unreadableRows = 0;               // rows not marked paid whose date or amount cannot be read
};

// The one statement of a query and its bound values (the benchmark runs it in the sqlite3 tool too).
struct OverdueStatement {
    QString sql;
    QVariantList params;
};
OverdueStatement overdueStatement(const Dialect& dialect, const OverdueCriteria& criteria);

// Runs the query: one statement, whatever the number of contracts. Throws DbError.
OverdueResult findOverdue(clsCurrentDb& db, const OverdueCriteria& criteria);


// One plan row of a contract, in append order, classified on the as-of date.
struct OverduePlanLine {
    QVariant date;     // as read: a QDate when readable
    QVariant money;    // as read: a Currency when readable
    QString paid;
    bool readable = true;   // date and amount both readable
    bool overdue = false;
};
QVector<OverduePlanLine> planLines(clsCurrentDb& db, qint64 contractId, const QDate& asOf);

struct CollectionLine {
    QVariant date;
    QVariant money;
};
// The collections recorded for the contract (by contract number), in append order.
QVector<CollectionLine> collectionLines(clsCurrentDb& db, qint64 contractId);

// Announces the count of overdue contracts of the whole development whenever it was counted.
class OverdueNotifier : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    void announce(int contracts) { emit counted(contracts); }
signals:
    void counted(int contracts);
};
OverdueNotifier& overdueNotifier();

// The count for the main window: the whole development as of the day. Throws DbError.
int countOverdueContracts(clsCurrentDb& db, const QDate& asOf);

}  // namespace qv
