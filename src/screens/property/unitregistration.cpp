/*
 * Builds the unit registration screen on RegistrationScreen. It lays out the controls, then fills
 * the base's RegistrationConfig with the grid query, columns, field bindings and checks before
 * openScreen. The eight-character unit number is split into four two-character parts. These parts
 * appear in disabled boxes and as computed grid columns, but are never stored. A second recordset
 * of unit types, opened in openOtherRecordsets and released in closeOtherRecordsets, feeds the
 * type combo through displaycombo and the type description shown by afterMingxi; both return at
 * once while it is not open.
 */
#include "screens/property/unitregistration.h"
#include "core/db/currentdb.h"
#include "core/db/dberror.h"
#include "core/prompt.h"
#include "model/unitnumber.h"
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <cmath>

namespace qv {

namespace {
const QString kErrorTitle = QStringLiteral("出错啦！");
const QString kPriceNotNumber = QStringLiteral("价格请输入数字！");
}  // namespace

// Qualified with qv:: because, inside the class, the unqualified name would find this member
// itself and recurse forever.
QString UnitRegistration::formatUnitNumber(const QString& text) { return qv::formatUnitNumber(text); }

UnitRegistration::UnitRegistration(QWidget* parent) : RegistrationScreen(parent)
{
    setObjectName("frmbuildinglogin");
    setupWindow(QStringLiteral("楼盘登记"), 9435, 7095);
    // A fixed-size dialog frame with only a title and a close button.
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);

    Label1 = label(this, QStringLiteral("全部楼盘资料："), 120, 90, 2000);
    gridloupan = place<FlexGrid>(this, "gridloupan", 120, 390, 9075, 2850);
    Frame1 = place<QGroupBox>(this, "Frame1", 120, 3360, 9075, 3495);
    Frame1->setTitle(QStringLiteral("楼盘登记"));

    label(Frame1, QStringLiteral("楼盘编号："), 240, 420, 960);
    txtnum = place<QLineEdit>(Frame1, "txtnum", 1200, 360, 1455, 330);
    label(Frame1, QStringLiteral("报价："), 2880, 420, 600);
    txtprice = place<QLineEdit>(Frame1, "txtprice", 3480, 360, 1215, 330);
    label(Frame1, QStringLiteral("元/平方米"), 4755, 420, 1100);

    const QColor splitColour(255, 192, 128);
    auto splitBox = [&](const char* name, const QString& caption, int left, int top) {
        label(Frame1, caption, left, top + 60, 720);
        auto* box = place<QLineEdit>(Frame1, name, left + 720, top, 735, 330);
        box->setEnabled(false);   // derived from the unit number only
        QPalette p = box->palette();
        // Only the Disabled group is recoloured, because these boxes are always disabled;
        // otherwise they would draw in the style's greyed colours.
        p.setColor(QPalette::Disabled, QPalette::Base, splitColour);
        p.setColor(QPalette::Disabled, QPalette::Text, Qt::black);
        box->setPalette(p);
        return box;
    };
    txtlouhao = splitBox("txtlouhao", QStringLiteral("楼号："), 480, 840);
    txtdanyuan = splitBox("txtdanyuan", QStringLiteral("单元："), 2160, 840);
    txtlouceng = splitBox("txtlouceng", QStringLiteral("楼层："), 480, 1320);
    txtfanghao = splitBox("txtfanghao", QStringLiteral("房号："), 2160, 1320);

    label(Frame1, QStringLiteral("户型编号："), 240, 1860, 960);
    txthuxingnum = place<QLineEdit>(Frame1, "txthuxingnum", 1200, 1800, 1455, 330);
    txthuxingnum->setEnabled(false);   // filled only from the combo
    label(Frame1, QStringLiteral("<<----"), 2760, 1860, 660);
    Combo1 = place<QComboBox>(Frame1, "Combo1", 3480, 1800, 1455, 330);
    Combo1->setEditable(true);
    // NoInsert keeps typed text and the prompt text out of the item list.
    Combo1->setInsertPolicy(QComboBox::NoInsert);
    Combo1->setAccessibleName(QStringLiteral("选择户型"));   // the list the unit-type box is filled from

    label(Frame1, QStringLiteral("房型资料："), 6480, 240, 1200);
    Label11 = place<QLabel>(Frame1, "Label11", 6480, 540, 1815, 1695);
    Label11->setFrameShape(QFrame::Box);
    Label11->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    Label11->setWordWrap(true);
    Label11->setAutoFillBackground(true);
    {
        QPalette p = Label11->palette();
        p.setColor(QPalette::Window, Qt::white);   // the system's window background
        Label11->setPalette(p);
    }

    const int lefts[4] = {1200, 2760, 4320, 5880};
    makeButtons(Frame1, 2760, 1095, 375, lefts);

    // activated fires only on a user choice, so the programmatic reset to -1 in fillLists leaves
    // txthuxingnum as it is.
    connect(Combo1, qOverload<int>(&QComboBox::activated), this,
            [this](int i) { txthuxingnum->setText(Combo1->itemText(i)); });
    connect(txtnum, &QLineEdit::returnPressed, this, &UnitRegistration::txtnumEnter);
    connect(txtprice, &QLineEdit::returnPressed, this, &UnitRegistration::txtpriceEnter);

    RegistrationConfig& c = cfg();
    c.sql = QStringLiteral("select * from 楼盘");
    c.grid = gridloupan;
    c.colWidthTwips = 1300;
    // part(from) yields a column function taking two characters of the unit number. Example:
    // 01020304 gives 03 for part(4). A shorter number gives a shorter or empty part.
    auto part = [](int from) {
        return [from](const Row& row) { return row.value(0).toString().mid(from, 2); };
    };
    c.columns = {
        {.header = QStringLiteral("楼盘编号"), .storedCol = 0},
        {.header = QStringLiteral("户型编号"), .storedCol = 1},
        {.header = QStringLiteral("楼号"), .computed = part(0)},
        {.header = QStringLiteral("单元"), .computed = part(2)},
        {.header = QStringLiteral("  楼层"), .computed = part(4)},
        {.header = QStringLiteral("房号"), .computed = part(6)},
        {.header = QStringLiteral("报价"), .storedCol = 2},
    };
    using B = FieldBinding;
    // The parts of the unit number are shown, never stored.
    const int splitUses = B::Fill | B::ShowOnAdd;
    c.bindings = {
        {.field = txtnum, .gridCol = 0, .storedCol = 0, .uses = B::All & ~B::ShowOnModify},
        {.field = txtlouhao, .gridCol = 2, .uses = splitUses},
        {.field = txtdanyuan, .gridCol = 3, .uses = splitUses},
        {.field = txtlouceng, .gridCol = 4, .uses = splitUses},
        {.field = txtfanghao, .gridCol = 5, .uses = splitUses},
        {.field = txthuxingnum, .gridCol = 1, .storedCol = 1},
        {.field = txtprice, .gridCol = 6, .storedCol = 2, .type = ValueType::Currency},
    };
    c.keyField = txtnum;
    c.emptiedOnAdd = {txtnum, txtprice};
    using C = FieldCheck;
    const FieldCheck priceGiven{.kind = C::Required, .field = txtprice, .message = QStringLiteral("价格不能为空！"),
                                .focus = txtprice};
    const FieldCheck priceNumber{.kind = C::Number, .field = txtprice, .message = kPriceNotNumber, .focus = txtprice,
                                 .numberType = ValueType::Currency};
    c.addChecks = {
        {.kind = C::Required, .field = txtnum, .message = QStringLiteral("楼盘编号不能为空！"), .focus = txtnum},
        {.kind = C::Choice, .field = txthuxingnum, .message = QStringLiteral("请选择户型编号！")},
        priceGiven,
        priceNumber,
    };
    // Modifying runs only the two price checks; the number and unit-type checks apply to adding.
    c.modifyChecks = {priceGiven, priceNumber};
    c.duplicateKeyMessage = QStringLiteral("楼盘编号重复！");

    openScreen();
}

void UnitRegistration::openOtherRecordsets()
{
    // Every unit type is read; the row order here becomes the combo's item order.
    UnitTypeRecordset = CurrentDb().OpenRecordset(QStringLiteral("select * from 户型"));
}

void UnitRegistration::closeOtherRecordsets()
{
    if (UnitTypeRecordset) UnitTypeRecordset->Close();
    // The reset is what makes the later null checks see the recordset as closed.
    UnitTypeRecordset.reset();
}

void UnitRegistration::fillLists()
{
    displaycombo();
    Combo1->setCurrentIndex(-1);
    Combo1->setEditText(QStringLiteral("选择户型"));
}

void UnitRegistration::displaycombo()
{
    if (!UnitTypeRecordset) return;
    Recordset& r = *UnitTypeRecordset;
    QStringList ids;
    // Column 0 is the unit-type id, which is also the text copied into txthuxingnum.
    for (int i = 0; i < r.RecordCount(); ++i) ids << cellText(r.row(i).value(0), ValueType::Text);
    Combo1->addItems(ids);
}

void UnitRegistration::afterMingxi()
{
    if (!UnitTypeRecordset) return;
    Recordset& r = *UnitTypeRecordset;
    // Column 1 of the selected grid row holds the unit's type id, which is looked up linearly
    // against column 0 of the types.
    const QString type = gridloupan->TextMatrix(selectedRow(), 1);
    const int n = r.RecordCount();
    for (int i = 0; i < n; ++i) {
        if (r.row(i).value(0).toString() != type) continue;
        // Moves the recordset to the matching row, so the isNull and text calls below read that
        // type. If nothing matches, Label11 keeps its old text.
        r.setAbsolutePosition(i);
        // A missing layout or area cannot be shown; the click reports it.
        for (int col : {3, 1, 2})
            if (r.isNull(col)) throw DbError(QStringLiteral("无效使用 Null"));
        const QString crlf = QStringLiteral("\r\n");
        QString text = QStringLiteral("房型：") + r.text(3) + crlf + QStringLiteral("建筑面积：") + r.text(1) + crlf +
                       QStringLiteral("套内面积：") + r.text(2) + crlf + QStringLiteral("房型简介：");
        // The description, column 4, may be null and is then left blank.
        if (!r.isNull(4)) text += r.text(4);
        Label11->setText(text);
        return;
    }
}

void UnitRegistration::txtnumEnter()
{
    try {
        const QString text = txtnum->text();
        if (text.trimmed().isEmpty()) {
            msgBox(QStringLiteral("楼盘编号不能为空！"), vbExclamation, kErrorTitle);
            txtnum->setFocus();
            return;
        }
        // Only the empty case is trimmed. Eight characters with leading or trailing blanks pass
        // this length test and go on to formatUnitNumber.
        if (text.size() != 8) {
            msgBoxDefaultTitle(QStringLiteral("楼盘编号格式不对，应该为“00000000”！"), vbExclamation);
            txtnum->setFocus();
            return;
        }
        // The parts below are cut from the formatted number, not from the typed text.
        const QString number = formatUnitNumber(text);
        txtnum->setText(number);
        txtlouhao->setText(number.mid(0, 2));
        txtdanyuan->setText(number.mid(2, 2));
        txtlouceng->setText(number.mid(4, 2));
        txtfanghao->setText(number.mid(6, 2));
        txtprice->setFocus();
    } catch (const std::exception& e) {
        reportFailure(e);
    }
}

void UnitRegistration::txtpriceEnter()
{
    try {
        // A valid currency text moves on to the add button. Otherwise focus stays on the price
        // after the warning.
        if (isNumberOf(txtprice->text(), ValueType::Currency)) {
            cmdadd->setFocus();
        } else {
            msgBox(kPriceNotNumber, vbExclamation, QString(""));
            txtprice->setFocus();
        }
    } catch (const std::exception& e) {
        reportFailure(e);
    }
}

}  // namespace qv
