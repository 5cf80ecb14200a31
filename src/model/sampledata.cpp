/*
 * Builds fixed sample rows for eight tables from literal lists and nested loops, so every call
 * returns the same data. Later tables point at earlier ones by value: units name unit types,
 * contracts name units, customers and staff, and plan, collection and fee rows reuse the contract
 * number, unit and buyer name. Each row lists its values in its table's column order.
 */
#include "model/sampledata.h"
#include <QDate>

namespace qv {

QVector<TableRows> sampleOffice()
{
    TableRows types{"户型", {}};
    // A null memo pointer is stored as a null QVariant, and the id also fills the last column.
    struct Type { const char* id; float build, use; const char* layout; const char* memo; };
    const Type typeList[] = {
        {"A1", 89.9f, 70.3f, "二室二厅", "南北通透，带阳台"},
        {"A2", 68.5f, 54.2f, "一室二厅", nullptr},
        {"B1", 126.4f, 101.8f, "三室二厅", "主卧带卫生间"},
        {"C1", 168.0f, 139.6f, "复    式", "顶层复式，赠送露台"},
    };
    for (const auto& t : typeList)
        types.rows.push_back({t.id, double(t.build), double(t.use), t.layout,
                              t.memo ? QVariant(QString::fromUtf8(t.memo)) : QVariant(), t.id});

    TableRows units{"楼盘", {}};
    for (int building = 1; building <= 2; ++building)
        for (int entrance = 1; entrance <= 2; ++entrance)
            for (int floor = 1; floor <= 6; ++floor)
                for (int room = 1; room <= 2; ++room) {
                    // Two zero-padded digits per part: building 1, entrance 2, floor 3, room 2
                    // gives "01020302"; 48 units in all.
                    const QString id = QString::asprintf("%02d%02d%02d%02d", building, entrance, floor, room);
                    // The top floor is always C1; below it, room 2 is A2 and room 1 is A1 or B1 by
                    // entrance.
                    const char* type = floor == 6 ? "C1" : (room == 1 ? (entrance == 1 ? "A1" : "B1") : "A2");
                    // For the unit above: 4200 + 3 × 150 + 80 + 0.5 = 4730.5.
                    const double price = 4200 + floor * 150 + building * 80 + (room == 2 ? 0.5 : 0);
                    units.rows.push_back({id, type, price});
                }

    TableRows customers{"客户资料", {}};
    const char* names[] = {"王建国", "李秀英", "张伟", "刘洋", "陈静", "杨帆"};
    for (int i = 0; i < 6; ++i) {
        const QString id = QString("11010819%1%2").arg(70 + i * 3).arg(QString::number(1001 + i * 37), 8, '0');
        customers.rows.push_back({id, QString::fromUtf8(names[i]), i % 2 ? "女" : "男",
                                  QString("010-6%1").arg(2310000 + i * 1111), QString("139%1").arg(10012000 + i * 313),
                                  i % 3 == 0 ? QVariant("教师") : QVariant(), QDate(1970 + i * 3, 1 + i, 10 + i),
                                  i % 2 ? QVariant(QString("buyer%1@example.com").arg(i)) : QVariant(), QVariant(),
                                  "100080", QString("北京市海淀区中关村大街%1号").arg(20 + i), QVariant()});
    }

    TableRows staff{"售楼人员", {}};
    const char* staffNames[] = {"赵敏", "孙立", "周倩"};
    for (int i = 0; i < 3; ++i)
        staff.rows.push_back({QString("S%1").arg(i + 1, 3, 10, QChar('0')),
                              QString("1101021985%1").arg(QString::number(20101 + i * 7), 8, '0'),
                              QString::fromUtf8(staffNames[i]), i == 1 ? "男" : "女", QDate(1985 + i, 3 + i, 8),
                              QString("010-8888%1").arg(1000 + i), QString("138%1").arg(20001000 + i), QVariant(),
                              "100080", "售楼处"});

    TableRows contracts{"合同", {}};
    TableRows plan{"预计付款", {}};
    TableRows collections{"收款登记", {}};
    struct Sale { const char* unit; int buyer; int seller; const char* mode; };
    const Sale sales[] = {{"01010101", 0, 0, "一次付清"}, {"01010201", 1, 1, "贷款"},
                          {"01020302", 2, 0, "分期付款"}, {"02010601", 3, 2, "贷款"}};
    // The discount rate in percent, 0 for none; the cash discount is derived from it (rate x 1000),
    // as the contract screen stores it.
    const double rates[] = {3, 0, 2.5, 0};
    int collectionNo = 1;
    for (int i = 0; i < 4; ++i) {
        const Sale& s = sales[i];
        const QVariantList* unit = nullptr;
        // Every sale names a unit made above, so the pointer is set before its price is read.
        for (const auto& u : units.rows)
            if (u[0].toString() == s.unit) unit = &u;
        const int contractId = i + 1;
        const QDate signedOn(2026, 9, 1 + i * 7);
        // A zero rate leaves the discount null but still writes a cash discount of 0; 2.5 gives
        // 2500.
        contracts.rows.push_back({contractId, s.unit, customers.rows[s.buyer][0], staff.rows[s.seller][0],
                                  (*unit)[2], rates[i] ? QVariant(rates[i]) : QVariant(), rates[i] * 1000,
                                  i == 1 ? QVariant("P-018") : QVariant(), i == 1 ? QVariant(80000.0) : QVariant(),
                                  QVariant(), QVariant(), s.mode, i == 1 || i == 3 ? QVariant("中国建设银行") : QVariant(),
                                  signedOn.addDays(-10), signedOn, QVariant()});
        // A lump sum gets one planned payment, other modes three, three months apart from signing.
        const int parts = QString(s.mode) == "一次付清" ? 1 : 3;
        for (int p = 0; p < parts; ++p) {
            const QDate due = signedOn.addMonths(p * 3);
            const double amount = parts == 1 ? 380000.0 : 120000.0 + p * 5000;
            // Paid rows also get a collection row; the counter advances only then, so collection
            // numbers have no gaps.
            const bool paid = due <= QDate(2026, 11, 30);
            plan.rows.push_back({contractId, due, amount, paid ? "是" : "否"});
            if (paid)
                collections.rows.push_back({QString("SK%1").arg(collectionNo++, 5, 10, QChar('0')), contractId, s.unit,
                                            due, amount, p % 2 ? "转账" : "现金", "周倩",
                                            customers.rows[s.buyer][1]});
        }
    }

    TableRows fees{"收费", {}};
    // Only the first three sales get fees, each using that sale's unit and buyer.
    for (int i = 0; i < 3; ++i)
        fees.rows.push_back({i + 1, sales[i].unit, QDate(2026, 10, 8 + i), 300.0, 218.0, 2600.0, 1500.0 + i * 100,
                             i == 2 ? 58.5 : 0.0, 2000.0, "周倩", customers.rows[sales[i].buyer][1]});

    // Returned in the schema's order for these eight tables; the user table and migrated tables
    // get no rows.
    return {types, units, customers, staff, contracts, plan, collections, fees};
}

}  // namespace qv
