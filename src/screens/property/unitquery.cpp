/*
 * Builds the unit query dialog: radio-button criteria over the units table joined to its unit
 * types, a results grid, and a QueryScreen that does the querying. kAll lists every unit. Each
 * criterion appends its own condition to kBase and supplies its parameters from the typed fields
 * when it runs. Two columns are computed per row, shared area and total price, and both raise
 * DbError on null inputs. The setup is moved into query_, which opens at the end of construction
 * and runs find on each click of cmdfind.
 */
#include "screens/property/unitquery.h"
#include "core/db/currentdb.h"
#include "core/db/recordset.h"
#include "core/db/dberror.h"
#include "core/flexgrid.h"
#include "core/queryscreen.h"
#include "model/choicelists.h"
#include "model/values.h"
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <limits>

namespace qv {

namespace {
// Result columns: 0 hos_id, 1 hos_hstid, 2 hos_price, 3 Hst_ID, 4 Hst_buildarea, 5 Hst_usearea,
// 6 Hst_type, 7 Hst_memo, 8 Hst_picture.
const QString kAll = QStringLiteral(
    "select 楼盘.hos_id,楼盘.hos_hstid,楼盘.hos_price,户型.Hst_ID,户型.Hst_buildarea,"
    "户型.Hst_usearea,户型.Hst_type,户型.Hst_memo,户型.Hst_picture from 楼盘,户型 "
    "where 楼盘.hos_hstid = 户型.Hst_ID");
// The same join as kAll ending in a space; every criterion's SQL appends its " and ..." condition
// to this text.
const QString kBase = QStringLiteral(
    "select 楼盘.hos_id,楼盘.hos_hstid,楼盘.hos_price, "
    "户型.Hst_ID,户型.Hst_buildarea,户型.Hst_usearea,户型.Hst_type, "
    "户型.Hst_memo,户型.Hst_picture from 楼盘,户型 where 楼盘.hos_hstid = 户型.Hst_ID ");

// The message raised by both computed columns when a column they need is null.
const QString kInvalidNull = QStringLiteral("无效使用 Null");

// Difference of the two areas held in single precision: 89.9 and 70.3 give 19.6.
float sharedArea(const Row& row)
{
    if (row.isNull(4) || row.isNull(5)) throw DbError(kInvalidNull);
    // Each area is narrowed to float before subtracting, so the difference carries
    // single-precision rounding rather than double.
    return float(row.value(4).toDouble()) - float(row.value(5).toDouble());
}

// Building area times the price per square metre, as a currency amount: the area enters as a
// currency amount too (four decimals), so 89.9 m² at 4350 is exactly 391065.
Currency totalPrice(const Row& row)
{
    if (row.isNull(4) || row.isNull(2)) throw DbError(kInvalidNull);
    // The area goes through float and back to double before becoming a Currency, matching the
    // single-precision area used for the shared area.
    const std::optional<Currency> area = Currency::fromDouble(double(float(row.value(4).toDouble())));
    const std::optional<Currency> price = currencyOf(row.value(2));
    if (!area || !price) throw DbError(QStringLiteral("溢出"));
    // Both amounts are in ten-thousandths, so the product has eight decimals. Example: 899000 ×
    // 43500000 = 39106500000000, which is held in 128 bits so it cannot overflow before rounding.
    const __int128 p = __int128(area->units) * price->units;
    // Division truncates toward zero and the remainder keeps the product's sign, hence the
    // separate negative branch below. Example: 39106500000000 / 10000 gives q 3910650000 with r 0.
    __int128 q = p / 10000;
    const __int128 r = p % 10000;
    // half to even on the dropped four decimals
    if (r > 5000 || (r == 5000 && (q & 1))) ++q;
    else if (r < -5000 || (r == -5000 && (q & 1))) --q;
    // A rounded result outside the qint64 range is reported as overflow instead of being wrapped.
    if (q > std::numeric_limits<qint64>::max() || q < std::numeric_limits<qint64>::min())
        throw DbError(QStringLiteral("溢出"));
    return Currency::fromUnits(qint64(q));
}
}  // namespace

UnitQuery::UnitQuery(QWidget* parent) : QDialog(parent)
{
    setupQueryWindow(this, QStringLiteral("楼盘查询"), 9540, 7320);

    Frame1 = place<QGroupBox>(this, "Frame1", 240, 120, 7695, 1455, QStringLiteral("查询条件"));
    Optionnum = place<QRadioButton>(Frame1, "Optionnum", 240, 330, 1215, 375, QStringLiteral("楼盘编号"));
    txtnum = place<QLineEdit>(Frame1, "txtnum", 1440, 330, 1215, 330);
    Optionlouhao = place<QRadioButton>(Frame1, "Optionlouhao", 2880, 330, 855, 375, QStringLiteral("楼号"));
    txtlouhao = place<QLineEdit>(Frame1, "txtlouhao", 3720, 330, 735, 330);
    Optionlouceng = place<QRadioButton>(Frame1, "Optionlouceng", 4800, 330, 855, 375, QStringLiteral("楼层"));
    txtlouceng = place<QLineEdit>(Frame1, "txtlouceng", 5640, 330, 735, 330);
    Optionpri = place<QRadioButton>(Frame1, "Optionpri", 240, 870, 1215, 375, QStringLiteral("单位报价"));
    txtpri1 = place<QLineEdit>(Frame1, "txtpri1", 1440, 870, 855, 330);
    Label1 = place<QLabel>(Frame1, "Label1", 2340, 870, 615, 330, QStringLiteral("-------"));
    txtpri2 = place<QLineEdit>(Frame1, "txtpri2", 2970, 870, 855, 330);
    Label2 = place<QLabel>(Frame1, "Label2", 3870, 870, 1095, 330, QStringLiteral("元/平方米"));
    Optionhuxing = place<QRadioButton>(Frame1, "Optionhuxing", 4920, 870, 735, 375, QStringLiteral("户型"));
    Combo1 = place<QComboBox>(Frame1, "Combo1", 5640, 870, 1815, 330);
    // Editable, so a layout can be typed as well as picked; typedText reads whatever the edit
    // field holds.
    Combo1->setEditable(true);
    cmdfind = place<QPushButton>(this, "cmdfind", 8145, 330, 975, 375, QStringLiteral("查询"));
    cmdexit = place<QPushButton>(this, "cmdexit", 8145, 990, 975, 375, QStringLiteral("退出"));
    gridloupan = place<FlexGrid>(this, "gridloupan", 240, 1680, 8880, 5010);
    // As the dialog's default button, Enter in any field runs the query.
    cmdfind->setDefault(true);

    QuerySetup s;
    s.grid = gridloupan;
    s.colWidthTwips = 1300;
    s.allSql = kAll;
    s.columns = {
        QueryColumn::field("楼盘编号", 0),
        QueryColumn::field("建筑面积", 4),
        QueryColumn::field("套内面积", 5),
        QueryColumn::computed(
            "分摊面积", [](const Row& r) { sharedArea(r); }, [](const Row& r) { return singleText(sharedArea(r)); })
            .as(ExportKind::Number),
        QueryColumn::field("户型", 6),
        QueryColumn::field("单位报价", 2),
        QueryColumn::computed(
            "楼盘报价", [](const Row& r) { totalPrice(r); }, [](const Row& r) { return totalPrice(r).toString(); })
            .as(ExportKind::Amount),
    };
    // The building is a prefix of the unit number, the floor its characters 5-6 of eight; typed
    // wildcard characters are taken literally.
    s.criteria = {
        {.option = Optionnum, .sql = kBase + " and 楼盘.hos_id = ?",
         .params = [this] { return QVariantList{typedText(txtnum)}; }},
        {.option = Optionlouhao, .sql = kBase + " and 楼盘.hos_id like ? escape '\\'",
         .params = [this] {
             // Example: building 01 becomes the escaped text 01 followed by the dialect's any-run
             // wildcard, matching every unit number that begins with 01.
             return QVariantList{likeLiteral(trimBlanks(txtlouhao->text())) + CurrentDb().dialect().likeAnyRun()};
         }},
        {.option = Optionlouceng, .sql = kBase + " and 楼盘.hos_id like ? escape '\\'",
         .params = [this] {
             const QString one = CurrentDb().dialect().likeOneChar();
             // Example: floor 03 gives four one-character wildcards, 03, then two more, so only
             // eight-character numbers with 03 in places 5-6 match.
             return QVariantList{one.repeated(4) + likeLiteral(trimBlanks(txtlouceng->text())) + one.repeated(2)};
         }},
        {.option = Optionpri, .sql = kBase + " and 楼盘.hos_price between ? and ?",
         .params = [this] { return QVariantList{currencyValue(txtpri1->text()), currencyValue(txtpri2->text())}; }},
        {.option = Optionhuxing, .sql = kBase + " and 户型.Hst_type = ?",
         .params = [this] { return QVariantList{typedText(Combo1)}; }},
    };
    // Fills the layout list, selects nothing, and shows the prompt as edit text rather than as a
    // list item.
    s.fillCombos = [this] {
        Combo1->addItems(unitLayoutChoices());
        Combo1->setCurrentIndex(-1);
        Combo1->setEditText(QStringLiteral("选择户型"));
    };
    query_ = std::make_unique<QueryScreen>(std::move(s));

    connect(cmdfind, &QPushButton::clicked, this, [this] { query_->find(); });
    connect(cmdexit, &QPushButton::clicked, this, &QWidget::close);
    query_->open();
}

// Defined here rather than in the header so that unique_ptr<QueryScreen> is destroyed where
// QueryScreen is a complete type.
UnitQuery::~UnitQuery() = default;

}  // namespace qv
