#pragma once
// The sales manager's figures on one screen: contracts and amounts per month, per salesperson and per
// unit type, collections against the payment plan, and the headline counts. Every figure comes from a
// few grouped queries (none per contract); amounts are summed as exact ten-thousandths.
#include "core/db/currentdb.h"
#include "model/values.h"
#include <QDate>
#include <QString>
#include <QVector>

namespace qv {

struct StatisticsCriteria {
    QDate from;          // contracts signed and collections made from this day
    QDate to;            // up to and including this day
    QString building;    // two characters of the unit number, or empty for the whole development
    QDate asOf;          // "to date": what is due by this day, and overdue before it (normally today)
};

struct MonthFigures {
    QDate month;                 // its first day
    int contracts = 0;           // signed in the month
    Currency amount;             // their amount (unit price x building area)
    Currency cumulative;         // amount signed from the start of the range to the end of the month
    Currency due;                // plan rows dated in the month, up to the as-of date
    Currency collected;          // collections recorded in the month, up to the as-of date
    double rate() const;         // collected / due, 0 when nothing was due
};

struct SalespersonFigures {
    QString id;
    QString name;
    int contracts = 0;
    Currency amount;
};

struct UnitTypeFigures {
    QString id;
    int sold = 0;       // units named by a contract
    int unsold = 0;     // units of the type no contract names
};

struct SalesStatistics {
    // Headline: the stock as it stands on the as-of date.
    int units = 0, sold = 0, held = 0, forSale = 0;
    Currency amountSigned;      // contracts signed in the range
    Currency amountCollected;   // collections in the range
    Currency amountOverdue;     // plan rows before the as-of date not marked paid ("是")
    int contractsSigned = 0;
    QVector<MonthFigures> months;              // every month of the range, empty months included
    QVector<SalespersonFigures> salespeople;   // best first (amount, then contracts, then number)
    QVector<UnitTypeFigures> unitTypes;        // by unit-type number
};

// Throws DbError on a database failure; a sum beyond the currency range is reported, never wrapped.
SalesStatistics computeStatistics(clsCurrentDb& db, const StatisticsCriteria& c);

// The amount of contracts with this summed unit price and building area, rounded to ten-thousandths.
Currency contractAmount(Currency summedPrice, double buildingArea);

}  // namespace qv
