#pragma once
// The sales control board (销控表): every unit of a building with its sales state, the totals per
// state for the building and the development, a unit's contract and plan, and the watch that tells
// an open board when another workstation changed something. No widgets here.
#include "services/paidflag.h"
#include "core/db/currentdb.h"
#include "model/values.h"
#include <QDate>
#include <QHash>
#include <QMap>
#include <QObject>
#include <QTimer>
#include <QVector>
#include <array>
#include <optional>

namespace qv {

// The states in the order of the legend. A unit named by a contract is sold, overdue or paid up
// whatever else is recorded for it; otherwise held, otherwise for sale.
enum class UnitState { ForSale = 0, Held = 1, Sold = 2, Overdue = 3, PaidUp = 4 };
constexpr int kUnitStateCount = 5;
QString stateName(UnitState s);   // "可售", "保留", "已售", "逾期", "已付清"


struct BoardUnit {
    QString id;                      // hos_id as stored
    QString typeId;                  // hos_hstid
    QString layout;                  // Hst_type; empty when the unit type is missing
    std::optional<float> area;       // Hst_buildarea
    std::optional<Currency> total;   // area x unit price, as the unit query shows it
    UnitState state = UnitState::ForSale;
    qint64 contract = 0;             // the lowest contract number naming the unit; 0 when none
    QString holdReason, holdUser, holdTime;

    // Parts of a regular (eight-character) number: building, entrance, floor, room.
    bool regular() const { return id.size() == 8; }
    QString entrance() const { return id.mid(2, 2); }
    QString floor() const { return id.mid(4, 2); }
    QString room() const { return id.mid(6, 2); }
};

struct StateTotals {
    qint64 count = 0;
    double area = 0;     // square metres
    Currency price;      // the units' totals (area x asking price, each to four decimals) added up exactly
    void add(const StateTotals& o)
    {
        count += o.count;
        area += o.area;
        price = price + o.price;
    }
};
struct BoardTotals {
    std::array<StateTotals, kUnitStateCount> byState{};
    StateTotals all() const;
    void add(const BoardTotals& o);
};

// Building numbers (characters 1-2 of the unit number), in order.
QStringList boardBuildings(clsCurrentDb& db);
// The units of one building with their states as of `asOf`, in unit-number order (one statement).
QVector<BoardUnit> readBuilding(clsCurrentDb& db, const QString& building, const QDate& asOf);
// Totals per building and state from one aggregate statement: of every building, or of one.
QMap<QString, BoardTotals> readTotals(clsCurrentDb& db, const QDate& asOf, const QString& onlyBuilding = QString());

// The grid of a building: floors from the highest down, columns by entrance and room.
struct BoardLayout {
    QStringList floors;                       // floor texts, highest first
    QVector<QPair<QString, QString>> columns; // (entrance, room), in order
    QHash<QString, int> cell;                 // floor + "|" + column index -> index into the units
    QVector<int> irregular;                   // units whose number does not have eight characters
    int at(int floorRow, int column) const { return cell.value(floors.value(floorRow) + "|" + QString::number(column), -1); }
};
BoardLayout layoutBuilding(const QVector<BoardUnit>& units);
// The column header, e.g. "1单元 01".
QString columnHeader(const QString& entrance, const QString& room);

// One row of a contract's payment plan, as the board's details list it.
struct PlanLine {
    QString date;      // "yyyy/M/d", or "日期无效"
    QString amount;    // the amount's text, or "金额无效"
    QString paid;      // the paid flag as stored
    bool overdue = false;
};
struct ContractDetails {
    qint64 id = 0;
    QString buyerName, buyerMobile, salesName;
    std::optional<Currency> total;   // building area x contract price
    QDate signedOn;
    QVector<PlanLine> plan;
};
// The contract of a sold unit (the lowest number naming it), with its plan rows; nullopt when none.
std::optional<ContractDetails> readContractDetails(clsCurrentDb& db, const QString& unit, const QDate& asOf);

// Tells an open board that another connection changed the data: on an engine with notices, each
// notice with its building; otherwise, when the database's change counter moved (polled).
class BoardWatcher : public QObject {
    Q_OBJECT
public:
    explicit BoardWatcher(clsCurrentDb& db, int pollMs = 500, QObject* parent = nullptr);
    ~BoardWatcher() override;
    // Checks the counter now (what the timer does).
    void poll();

signals:
    // building: the changed building, or empty when not known.
    void changed(const QString& building);

private:
    clsCurrentDb& db_;
    QTimer timer_;
    QVariant counter_;
    bool listening_ = false;
};

}  // namespace qv
