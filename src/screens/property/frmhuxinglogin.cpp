/*
 * The registration screen for unit types: a grid over the unit-type table above a form of bound
 * fields. The constructor places the widgets, fills the RegistrationConfig that cfg() returns with
 * the grid columns, field bindings, checks and messages, and calls openScreen() last. fillLists
 * fills the layout combo. afterMingxi, which runs after a row's fields have been filled, loads the
 * row's picture from a file named by the grid's picture column. The layout box is disabled and
 * takes its text only from a choice made in the combo.
 */
#include "screens/property/frmhuxinglogin.h"
#include "core/appservices.h"
#include "core/db/dberror.h"
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPlainTextEdit>

namespace qv {

// The fixed layout choices offered by the combo.
const QStringList frmhuxinglogin::kLayouts = {QStringLiteral("二室二厅"), QStringLiteral("一室二厅"),
                                              QStringLiteral("一室二厅"), QStringLiteral("复    式"),
                                              QStringLiteral("三室二厅")};

QString frmhuxinglogin::pictureFile(const QString& pictureName)
{
    // Next to the settings: the program folder as before, or the user's data folder of an installed program.
    return DataFolder() + "ico" + QDir::separator() + pictureName + ".bmp";
}


frmhuxinglogin::frmhuxinglogin(QWidget* parent) : RegistrationScreen(parent)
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
    // Editable with NoInsert, so the combo can show the prompt text set in fillLists without
    // adding it to the list.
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
    // The pixmap is stretched to fill the 1860 by 1875 twip box whatever its own size.
    Image1->setScaledContents(true);
    Image1->hide();

    // Left edges for the four buttons that makeButtons places in one row at top 3000.
    const int lefts[4] = {1320, 2880, 4440, 6000};
    makeButtons(Frame1, 3000, 1095, 375, lefts);

    // Choosing an entry from the list fills the layout box; typing into the combo does not.
    connect(Combo1, qOverload<int>(&QComboBox::activated), this,
            [this](int i) { txtfangxing->setText(Combo1->itemText(i)); });

    // cfg() is taken by reference, so every setting below has to be in place before openScreen().
    RegistrationConfig& c = cfg();
    c.sql = QStringLiteral("select * from 户型");
    c.grid = gridhuxing;
    c.colWidthTwips = 1300;
    // Grid position 4 shows field 5 (the picture name) and position 5 shows field 4 (the
    // description); afterMingxi reads the picture name from position 4.
    c.columns = {{QStringLiteral("户型编号"), 0}, {QStringLiteral("建筑面积"), 1}, {QStringLiteral("套内面积"), 2},
                 {QStringLiteral("户型"), 3}, {QStringLiteral("  图片文件"), 5}, {QStringLiteral("户型简介"), 4}};
    using B = FieldBinding;
    // The first number in each binding matches a grid position in the columns above and the second
    // matches a field index: the description is grid 5, field 4. The key leaves out StoreOnModify,
    // so modifying a row keeps its key. Because txthuxingnum is bound a second time, to field 5,
    // adding or modifying a row stores the key as the picture name as well.
    c.bindings = {
        {txthuxingnum, 0, 0, ValueType::Text, false, B::All & ~B::StoreOnModify},
        {txtjianzhumianji, 1, 1, ValueType::Single},
        {txttaomianji, 2, 2, ValueType::Single},
        {txtfangxing, 3, 3, ValueType::Text},
        {txtjianjie, 5, 4, ValueType::Text, true},
        // The picture name is the unit-type number itself.
        {txthuxingnum, 4, 5, ValueType::Text, false, B::ShowOnAdd | B::ShowOnModify | B::StoreOnAdd | B::StoreOnModify},
    };
    c.keyField = txthuxingnum;
    // The layout box is not emptied on add, so the layout chosen last stays for the next record.
    c.emptiedOnAdd = {txthuxingnum, txtjianzhumianji, txttaomianji, txtjianjie};
    using C = FieldCheck;
    const QString noTitle;
    // The layout check gives no widget to focus, since the layout box is disabled. The two Number
    // checks test the areas as Single values, the same type they are bound with.
    c.addChecks = {
        {C::Required, txthuxingnum, QStringLiteral("户型编号不能为空！"), txthuxingnum},
        {C::Choice, txtfangxing, QStringLiteral("请选择户型编号！"), nullptr},
        {C::Required, txtjianzhumianji, QStringLiteral("建筑面积不能为空！"), txtjianzhumianji},
        {C::Required, txttaomianji, QStringLiteral("套内面积不能为空！"), txttaomianji},
        {C::Number, txtjianzhumianji, QStringLiteral("建筑面积请输入数字！"), txtjianzhumianji, ValueType::Single},
        {C::Number, txttaomianji, QStringLiteral("套内面积请输入数字！"), txttaomianji, ValueType::Single},
    };
    // On modify, only the layout is required.
    c.modifyChecks = {{C::Required, txtfangxing, QStringLiteral("房型不能为空！"), nullptr}};
    c.duplicateKeyMessage = QStringLiteral("户型编号重复！");

    openScreen();
}

void frmhuxinglogin::fillLists()
{
    // The prompt is set as edit text after the index is cleared; with NoInsert it never becomes an
    // item.
    Combo1->addItems(kLayouts);
    Combo1->setCurrentIndex(-1);
    Combo1->setEditText(QStringLiteral("选择房型"));
}

void frmhuxinglogin::afterMingxi()
{
    // The picture is loaded after the fields are filled, so a missing file leaves them showing the row.
    const QString name = gridhuxing->TextMatrix(selectedRow(), 4);
    // A row with no picture name clears the image and raises no error.
    if (name.isEmpty()) {
        Image1->clear();
        return;
    }
    const QString file = pictureFile(name);
    QPixmap pic;
    // A missing file and a file that will not load raise separate errors, each with the full path.
    if (!QFileInfo(file).isFile()) throw DbError(QStringLiteral("文件未找到：") + file);
    if (!pic.load(file)) throw DbError(QStringLiteral("无效的图片：") + file);
    Image1->setPixmap(pic);
}

}  // namespace qv
