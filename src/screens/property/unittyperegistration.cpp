/*
 * Builds the 户型 registration screen on RegistrationScreen: a grid of unit types above a form for
 * number, areas, layout, description and a hidden picture. The constructor fills the shared
 * configuration (statement, grid columns, field bindings, checks, duplicate-key message) and only
 * then calls openScreen. The base class calls fillLists to load the layout choices and calls
 * afterMingxi after it copies a grid row into the fields; afterMingxi then loads the picture named
 * in that row. The layout box is disabled and is set only when an entry is picked from the combo.
 */
#include "screens/property/unittyperegistration.h"
#include "core/appservices.h"
#include "core/db/dberror.h"
#include "model/choicelists.h"
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPlainTextEdit>

namespace qv {

// The name is taken as given and .bmp is appended: for the name A01 the path ends in ico, the
// platform separator, then A01.bmp.
QString UnitTypeRegistration::pictureFile(const QString& pictureName)
{
    // Next to the settings: the program folder as before, or the user's data folder of an installed program.
    return DataFolder() + "ico" + QDir::separator() + pictureName + ".bmp";
}


UnitTypeRegistration::UnitTypeRegistration(QWidget* parent) : RegistrationScreen(parent)
{
    setObjectName("frmhuxinglogin");
    setupWindow(QStringLiteral("户型登记"), 9060, 7215);

    gridhuxing = place<FlexGrid>(this, "gridhuxing", 120, 120, 8700, 3000);
    Frame1 = place<QGroupBox>(this, "Frame1", 120, 3240, 8700, 3735);
    Frame1->setTitle(QStringLiteral("户型登记"));

    label(Frame1, QStringLiteral("户型编号："), 240, 420, 1080);
    txthuxingnum = place<QLineEdit>(Frame1, "txthuxingnum", 1320, 360, 1455, 330);
    label(Frame1, QStringLiteral("建筑面积："), 240, 900, 1080);
    txtjianzhumianji = place<QLineEdit>(Frame1, "txtjianzhumianji", 1320, 840, 1455, 330);
    label(Frame1, QStringLiteral("平方米"), 2850, 900, 900);
    label(Frame1, QStringLiteral("套内面积："), 240, 1380, 1080);
    txttaomianji = place<QLineEdit>(Frame1, "txttaomianji", 1320, 1320, 1455, 330);
    label(Frame1, QStringLiteral("平方米"), 2850, 1380, 900);

    label(Frame1, QStringLiteral("房型："), 3840, 420, 720);
    txtfangxing = place<QLineEdit>(Frame1, "txtfangxing", 4560, 360, 1455, 330);
    txtfangxing->setEnabled(false);   // filled only from the combo
    label(Frame1, QStringLiteral("<<-----"), 6090, 420, 720);
    Combo1 = place<QComboBox>(Frame1, "Combo1", 6840, 360, 1620, 330);
    // The combo is editable so the prompt text set in fillLists can show; NoInsert keeps typed
    // text out of the list.
    Combo1->setEditable(true);
    Combo1->setInsertPolicy(QComboBox::NoInsert);
    Combo1->setAccessibleName(QStringLiteral("选择房型"));   // the list the layout box is filled from

    label(Frame1, QStringLiteral("简介："), 240, 1860, 1080);
    txtjianjie = place<QPlainTextEdit>(Frame1, "txtjianjie", 1320, 1800, 4335, 975);
    txtjianjie->setTabChangesFocus(true);

    LabelImage = label(Frame1, QStringLiteral("图片："), 5880, 900, 720);
    LabelImage->setObjectName("LabelImage");
    LabelImage->hide();
    Image1 = place<QLabel>(Frame1, "Image1", 6600, 900, 1860, 1875);
    Image1->setScaledContents(true);
    Image1->hide();

    // These are the left edges of the four action buttons, all on one row 3000 twips down.
    const int lefts[4] = {1320, 2880, 4440, 6000};
    makeButtons(Frame1, 3000, 1095, 375, lefts);

    // Choosing an entry from the list fills the layout box; typing into the combo does not.
    connect(Combo1, qOverload<int>(&QComboBox::activated), this,
            [this](int i) { txtfangxing->setText(Combo1->itemText(i)); });

    RegistrationConfig& c = cfg();
    c.sql = QStringLiteral("select * from 户型");
    c.grid = gridhuxing;
    c.colWidthTwips = 1300;
    c.columns = {
        {.header = QStringLiteral("户型编号"), .storedCol = 0},
        {.header = QStringLiteral("建筑面积"), .storedCol = 1},
        {.header = QStringLiteral("套内面积"), .storedCol = 2},
        {.header = QStringLiteral("户型"), .storedCol = 3},
        {.header = QStringLiteral("  图片文件"), .storedCol = 5},
        {.header = QStringLiteral("户型简介"), .storedCol = 4},
    };
    using B = FieldBinding;
    // txthuxingnum is bound twice. This binding leaves out StoreOnModify, so a modify never writes
    // the number into key column 0.
    c.bindings = {
        {.field = txthuxingnum, .gridCol = 0, .storedCol = 0, .uses = B::All & ~B::StoreOnModify},
        {.field = txtjianzhumianji, .gridCol = 1, .storedCol = 1, .type = ValueType::Single},
        {.field = txttaomianji, .gridCol = 2, .storedCol = 2, .type = ValueType::Single},
        {.field = txtfangxing, .gridCol = 3, .storedCol = 3},
        {.field = txtjianjie, .gridCol = 5, .storedCol = 4, .nullWhenBlank = true},
        // The picture name is the unit-type number itself.
        {.field = txthuxingnum, .gridCol = 4, .storedCol = 5,
         .uses = B::ShowOnAdd | B::ShowOnModify | B::StoreOnAdd | B::StoreOnModify},
    };
    c.keyField = txthuxingnum;
    // The layout box is not in this list, so the last chosen layout stays for the next entry.
    c.emptiedOnAdd = {txthuxingnum, txtjianzhumianji, txttaomianji, txtjianjie};
    using C = FieldCheck;
    // The Choice check on txtfangxing can only pass through the combo, since the box itself is
    // disabled. Each area's Required check comes before its Number check.
    c.addChecks = {
        {.kind = C::Required, .field = txthuxingnum, .message = QStringLiteral("户型编号不能为空！"), .focus = txthuxingnum},
        {.kind = C::Choice, .field = txtfangxing, .message = QStringLiteral("请选择户型编号！")},
        {.kind = C::Required, .field = txtjianzhumianji, .message = QStringLiteral("建筑面积不能为空！"),
         .focus = txtjianzhumianji},
        {.kind = C::Required, .field = txttaomianji, .message = QStringLiteral("套内面积不能为空！"), .focus = txttaomianji},
        {.kind = C::Number, .field = txtjianzhumianji, .message = QStringLiteral("建筑面积请输入数字！"),
         .focus = txtjianzhumianji, .numberType = ValueType::Single},
        {.kind = C::Number, .field = txttaomianji, .message = QStringLiteral("套内面积请输入数字！"),
         .focus = txttaomianji, .numberType = ValueType::Single},
    };
    // On modify only the layout is checked; the areas get no required or number check here.
    c.modifyChecks = {{.kind = C::Required, .field = txtfangxing, .message = QStringLiteral("房型不能为空！")}};
    c.duplicateKeyMessage = QStringLiteral("户型编号重复！");

    // This is called last, once cfg() is complete.
    openScreen();
}

void UnitTypeRegistration::fillLists()
{
    Combo1->addItems(unitLayoutChoices());
    // Index -1 followed by setEditText shows the prompt in the edit area without selecting an
    // item, so no layout counts as chosen.
    Combo1->setCurrentIndex(-1);
    Combo1->setEditText(QStringLiteral("选择房型"));
}

void UnitTypeRegistration::afterMingxi()
{
    // The picture is loaded after the fields are filled, so a missing file leaves them showing the row.
    const QString name = gridhuxing->TextMatrix(selectedRow(), 4);
    if (name.isEmpty()) {
        // A row without a picture name clears any picture left from the previous row.
        Image1->clear();
        return;
    }
    const QString file = pictureFile(name);
    QPixmap pic;
    // A missing file and an unloadable one raise different DbError texts, both with the full path;
    // Image1 keeps its previous picture in either case.
    if (!QFileInfo(file).isFile()) throw DbError(QStringLiteral("文件未找到：") + file);
    if (!pic.load(file)) throw DbError(QStringLiteral("无效的图片：") + file);
    Image1->setPixmap(pic);
}

}  // namespace qv
