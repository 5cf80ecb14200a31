// Builds the database of a large office, deterministic from a seed:
// 5,000 unit types, 50,000 units, 100,000 customers, 1,000 staff, 50,000 contracts,
// 1,000,000 plan rows, 100,000 fees, 200,000 collections.
// --scale N builds a group of N such developments: every count times N (scale 4: 200,000 units,
// 400,000 customers, 4,000,000 plan rows, 800,000 collections). Scale 1 is the same office as before;
// the further developments take entrance numbers 06-10, 11-15, ..., so unit numbers keep their
// eight digits (building, entrance, floor, room) and the screens' criteria keep their meaning.
//   bench_generate [--seed N] [--scale N] PATH|postgresql://USER@HOST:PORT/DBNAME
// A server database is created when the server has none of that name; it must not hold the tables yet.
#include "core/db/copydb.h"
#include "core/db/createdb.h"
#include "core/db/currentdb.h"
#include "core/db/dberror.h"
#include "model/schema.h"
#include <QCoreApplication>
#include <QDate>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>
#include <cstdio>
#include <random>

using namespace qv;

namespace {

// Prepares one insert per table from its schema definition and skips AutoNumber columns, so the
// database assigns those. add binds values by position. Each row passed to it must therefore list
// the non-autonumber columns in schema order. A failed prepare or exec throws DbError.
class Inserter {
public:
    Inserter(clsCurrentDb& db, const QString& table) : db_(db), q_(db.connection())
    {
        const TableDef* t = findTable(table);
        QStringList cols, marks;
        for (const auto& c : t->columns) {
            if (c.type == ValueType::AutoNumber) continue;
            cols << c.name;
            marks << "?";
        }
        if (!q_.prepare("insert into " + t->name + " (" + cols.join(", ") + ") values (" + marks.join(", ") + ")"))
            throw DbError(q_.lastError().text());
    }
    void add(const QVariantList& row)
    {
        // Each value goes through the engine's dialect, so the same row lists serve SQLite and
        // PostgreSQL.
        for (int i = 0; i < row.size(); ++i) q_.bindValue(i, db_.dialect().bindValue(row[i]));
        if (!q_.exec()) throw DbError(q_.lastError().text());
    }

private:
    clsCurrentDb& db_;
    QSqlQuery q_;
};

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments();
    // All random values come from one mt19937_64 consumed in a fixed order, so the same seed and
    // scale give the same office.
    quint64 seed = 20261212;
    // at > 0 skips args[0], the program path.
    if (int at = args.indexOf("--seed"); at > 0 && at + 1 < args.size()) {
        seed = args[at + 1].toULongLong();
        args.remove(at, 2);
    }
    int scale = 1;
    if (int at = args.indexOf("--scale"); at > 0 && at + 1 < args.size()) {
        scale = args[at + 1].toInt();
        args.remove(at, 2);
    }
    // Entrances run 1..5*scale and must fit two digits. Scale 19 gives 95, while scale 20 would
    // give 100 and break the eight-digit unit numbers.
    if (args.size() != 2 || scale < 1 || scale > 19) {
        std::fprintf(stderr, "usage: bench_generate [--seed N] [--scale 1-19] PATH|postgresql://USER@HOST:PORT/DBNAME\n");
        return 2;
    }
    ConnectionSettings s = connectionSettingsFor(args[1]);
    const bool file = s.engine == ConnectionSettings::Engine::SQLite;
    const QString path = describeTarget(s);
    if (file && QFileInfo::exists(s.sqlitePath)) {
        std::fprintf(stderr, "%s exists; remove it first\n", qPrintable(path));
        return 1;
    }
    QElapsedTimer timer;
    timer.start();
    try {
        s.createIfMissing = file;
        ensureServerDatabase(s);
        clsCurrentDb db(s);
        // A server database that already holds the program's tables is refused rather than filled
        // twice.
        if (!file && programTableCount(db) > 0) {
            std::fprintf(stderr, "%s already holds the program's tables; drop the database first\n", qPrintable(path));
            return 1;
        }
        createDatabase(db, false);
        // Skipping fsyncs speeds up the bulk load. This is set only for SQLite files.
        if (file) db.ExeSql("PRAGMA synchronous = OFF");
        std::mt19937_64 rng(seed);
        // Both bounds are inclusive. Every call advances rng, so moving or adding a pick call
        // changes every later value for a given seed.
        auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
        const char* layouts[] = {"二室二厅", "一室二厅", "一室二厅", "复    式", "三室二厅"};
        const char* surnames[] = {"王", "李", "张", "刘", "陈", "杨", "赵", "黄", "周", "吴", "徐", "孙"};
        const char* given[] = {"伟", "芳", "娜", "敏", "静", "强", "磊", "洋", "艳", "勇", "军", "杰", "娟", "涛"};
        const char* modes[] = {"贷款", "一次付清", "分期付款"};
        const QDate base(2020, 1, 1);
        // Nothing is committed until the final commit; a thrown error skips it.
        Transaction tx(db);

        Inserter types(db, "户型");
        for (int i = 1; i <= 5000 * scale; ++i) {
            // The build area is 40.00 to 200.00, drawn in hundredths. The use area is 70 to 85
            // percent of it.
            const float build = float(pick(4000, 20000)) / 100.0f;
            const float use = build * float(pick(70, 85)) / 100.0f;
            // The width of 4 is a minimum, so type 12345 becomes "T12345".
            const QString id = QString("T%1").arg(i, 4, 10, QChar('0'));
            // Every third type (i % 3 == 0) gets a null description.
            types.add({id, double(build), double(use), layouts[pick(0, 4)],
                       i % 3 ? QVariant(QString("户型说明%1").arg(i)) : QVariant(), id});
        }
        QStringList unitIds;
        Inserter units(db, "楼盘");
        for (int b = 1; b <= 50; ++b)
            for (int e = 1; e <= 5 * scale; ++e)
                for (int f = 1; f <= 20; ++f)
                    for (int r = 1; r <= 10; ++r) {
                        // Building, entrance, floor and room, each in two digits: b=3, e=7, f=12,
                        // r=4 gives "03071204". The loops yield 50*5*scale*20*10 = 50,000*scale
                        // units.
                        const QString id = QString::asprintf("%02d%02d%02d%02d", b, e, f, r);
                        unitIds << id;
                        // The price runs 3000.0 to 12000.0 in tenths, plus 0.5 when pick(0, 3) is
                        // 0, about one time in four.
                        units.add({id, QString("T%1").arg(pick(1, 5000 * scale), 4, 10, QChar('0')),
                                   double(pick(30000, 120000)) / 10.0 + (pick(0, 3) == 0 ? 0.5 : 0.0)});
                    }
        QStringList customerIds;
        Inserter customers(db, "客户资料");
        for (int i = 1; i <= 100000 * scale; ++i) {
            // "1101", then a birth year, then the 10-digit index; the index keeps every id
            // distinct.
            const QString id = QString("1101%1%2").arg(pick(1950, 2000)).arg(i, 10, 10, QChar('0'));
            customerIds << id;
            // Odd i get a two-character given name, even i a one-character one.
            const QString name = QString(surnames[pick(0, 11)]) + given[pick(0, 13)] + (i % 2 ? given[pick(0, 13)] : "");
            // Every fourth customer has no mobile number, and only every third has an e-mail
            // address.
            customers.add({id, name, i % 2 ? "男" : "女", QString("010-%1").arg(pick(60000000, 89999999)),
                           i % 4 ? QVariant(QString("13%1").arg(pick(100000000, 999999999))) : QVariant(),
                           i % 5 ? QVariant() : QVariant("职员"), base.addDays(-pick(7000, 25000)),
                           i % 3 ? QVariant() : QVariant(QString("c%1@example.com").arg(i)), QVariant(),
                           QString("%1").arg(pick(100000, 999999)), QString("北京市朝阳区%1号").arg(pick(1, 999)), QVariant()});
        }
        QStringList staffIds;
        Inserter staff(db, "售楼人员");
        for (int i = 1; i <= 1000 * scale; ++i) {
            const QString id = QString("S%1").arg(i, 4, 10, QChar('0'));
            staffIds << id;
            staff.add({id, QString("1101021980%1").arg(i, 8, 10, QChar('0')),
                       QString(surnames[pick(0, 11)]) + given[pick(0, 13)], i % 2 ? "男" : "女",
                       base.addDays(-pick(8000, 15000)), QString("010-%1").arg(pick(60000000, 89999999)), QVariant(),
                       QVariant(), "100020", "售楼处"});
        }
        Inserter contracts(db, "合同");
        Inserter plan(db, "预计付款");
        // Contract i sells unitIds[i-1]. Contracts and units both number 50,000*scale, so every
        // unit is sold exactly once.
        for (int i = 1; i <= 50000 * scale; ++i) {
            const QString unit = unitIds[i - 1];
            const QDate signedOn = base.addDays(pick(0, 2000));
            contracts.add({i, unit, customerIds[pick(0, 100000 * scale - 1)], staffIds[pick(0, 1000 * scale - 1)],
                           double(pick(30000, 120000)) / 10.0, i % 4 ? QVariant() : QVariant(double(pick(1, 10))),
                           double(pick(0, 5)) * 1000.0, i % 5 ? QVariant() : QVariant(QString("P%1").arg(i)),
                           i % 5 ? QVariant() : QVariant(80000.0), QVariant(), QVariant(), modes[pick(0, 2)],
                           i % 2 ? QVariant("中国建设银行") : QVariant(), signedOn.addDays(-10), signedOn, QVariant()});
            // There are 20 monthly plan rows from the signing date, the first five marked "是".
            // That gives 50,000 × 20 = 1,000,000 per scale.
            for (int p = 0; p < 20; ++p)
                plan.add({i, signedOn.addMonths(p), double(pick(10000, 50000)), p < 5 ? "是" : "否"});
        }
        Inserter fees(db, "收费");
        for (int i = 1; i <= 100000 * scale; ++i)
            fees.add({i, unitIds[pick(0, 50000 * scale - 1)], base.addDays(pick(0, 2000)), 300.0, 218.0, double(pick(1000, 3000)),
                      double(pick(500, 2000)), double(pick(0, 100)) / 2.0, 2000.0, "收款员", "交款人"});
        Inserter collections(db, "收款登记");
        for (int i = 1; i <= 200000 * scale; ++i) {
            // The unit is taken from the chosen contract (unitIds[contract - 1]), so each
            // collection agrees with its contract's unit.
            const int contract = pick(1, 50000 * scale);
            collections.add({QString("SK%1").arg(i, 7, 10, QChar('0')), contract, unitIds[contract - 1],
                             base.addDays(pick(0, 2000)), double(pick(10000, 50000)), i % 2 ? "现金" : "转账", "收款员",
                             "交款人"});
        }
        tx.commit();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", qPrintable(describe(e)));
        return 1;
    }
    // The time covers everything from before the database was opened or created, including table
    // creation.
    std::printf("generated %s in %.1f s\n", qPrintable(path), timer.elapsed() / 1000.0);
    return 0;
}
