/*
 * Runs the sales collection screen: a combo of stored collection numbers above a printed sales
 * receipt drawn by receiptBackground, with boxes and labels laid over its blanks. Choosing a
 * number, or typing one and pressing Enter, shows that row of 收款登记 through showCollection;
 * emptying the number box returns to a blank receipt. shown_ switches between the two states:
 * while it holds a number, 保存 is refused and 删除 removes that row; while it is empty, 保存 checks the
 * unit and amount and then inserts a new row under a fresh SK number inside a transaction.
 */
#include "screens/payment/frmshoukuanlogin.h"
#include "core/appservices.h"
#include "core/db/currentdb.h"
#include "core/db/dberror.h"
#include "core/prompt.h"
#include "core/textcolumnmodel.h"
#include "model/chineseformat.h"
#include "screens/payment/receiptpanel.h"
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QRegularExpression>
#include <QSignalBlocker>
#include <stdexcept>

namespace qv {

namespace {

// The contract that sold the unit, if any (a unit is sold by at most one contract).
std::optional<qint64> contractOfUnit(const QString& unit)
{
    // Only the first row's id is read; with no row the result stays empty, which the save path
    // takes as a unit without a contract.
    auto rs = CurrentDb().OpenRecordset("select Pct_ID from 合同 where Pct_houseID = ?", adOpenKeyset,
                                        adLockOptimistic, unit);
    std::optional<qint64> id;
    if (rs->RecordCount() > 0) id = rs->value(0).toLongLong();
    rs->Close();
    return id;
}

// Collection numbers run "SK00001", "SK00002", ...; the next one follows the highest stored.
QString nextCollectionNumber()
{
    // At most 18 digits are captured, so toLongLong cannot overflow; ids that are not SK followed
    // by digits, such as SKX1, are ignored.
    static const QRegularExpression pattern("^SK(\\d{1,18})$");
    auto rs = CurrentDb().OpenRecordset("select icm_ID from 收款登记 where icm_ID like 'SK%'", adOpenKeyset,
                                        adLockOptimistic);
    qint64 highest = 0;
    // The highest is found numerically over all rows, because in text order SK9 would sort after
    // SK10.
    for (int r = 0; r < rs->RecordCount(); ++r) {
        const auto m = pattern.match(rs->row(r).value(0).toString());
        if (m.hasMatch()) highest = std::max(highest, m.captured(1).toLongLong());
    }
    rs->Close();
    // Padded to at least five digits: with SK00041 the highest stored the next is SK00042, with no
    // SK rows it is SK00001, and past SK99999 the number just grows, e.g. SK100000.
    return QString("SK%1").arg(highest + 1, 5, 10, QChar('0'));
}

QString chineseAmount(Currency amount)
{
    const auto text = ChineseFormat(amount);
    // The std::overflow_error is caught by each caller's std::exception handler and shown as a
    // message.
    if (!text) throw std::overflow_error("溢出");
    return *text;
}

}  // namespace

QImage frmshoukuanlogin::receiptBackground()
{
    QImage image(571, 288, QImage::Format_RGB888);
    image.fill(Qt::white);
    ReceiptDrawing d(image);
    d.textCentered(0, 571, 2, "房地产收款专用票据", 13);
    d.textCentered(0, 571, 19, "售 楼 收 据", 20, true);
    d.hline(226, 344, 45);
    d.hline(226, 344, 47);

    // 缴款楼盘编号：[unit]  [year]年 [m]月 [d]日   №[number]
    d.textRight(110, 56, "缴款楼盘编号：");
    d.hline(112, 186, 75);
    d.text(323, 56, "年");
    d.text(355, 56, "月");
    d.text(387, 56, "日");
    d.textRight(510, 56, "№");

    // Three columns; the first row is the sale itself, three rows stay blank; the total row spans all.
    const int left = 10, right = 561, col2 = 240, col3 = 360;
    const int top = 82, headerBottom = 106, totalTop = 214, bottom = 246;
    d.rect(left, top, right, bottom, 2);
    d.vline(col2, top, totalTop);
    d.vline(col3, top, totalTop);
    d.textCentered(left, col2, 84, "收 款 项 目 及 名 称", 13, true);
    d.textCentered(col2, col3, 84, "交 款 方 式", 13, true);
    d.textCentered(col3, right, 84, "收 款 金 额", 13, true);
    d.hline(left, right, headerBottom);
    // The first row, 106 to 142, holds the printed sale item, placed at (106+142)/2-8 = 116; the
    // other three rows only get their top rules.
    const int rowTops[4] = {headerBottom, 142, 166, 190};
    for (int i = 1; i < 4; ++i) d.hline(left, right, rowTops[i]);
    d.textCentered(left, col2, (headerBottom + 142) / 2 - 8, "收售楼款");
    d.hline(left, right, totalTop);
    d.textRight(94, 224, "合计金额：");
    d.textRight(437, 224, "¥");

    d.text(20, 256, "收款单位（财务章）");
    d.textRight(310, 256, "收款人：");
    d.textRight(438, 256, "交款人：");
    return image;
}

QStringList frmshoukuanlogin::paymentManners()
{
    // Combo2 is editable, so a manner outside this list can still be typed and stored.
    return {"现金", "支票", "转账", "刷卡"};
}

frmshoukuanlogin::frmshoukuanlogin(QWidget* parent) : QWidget(parent)
{
    setObjectName("frmshoukuanlogin");
    setWindowTitle("收款管理");
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                   Qt::WindowCloseButtonHint);
    setFixedSize(tw(9030), tw(5535));
    setScreenBackground(this);

    Label1 = new QLabel("选择单据编号", this);
    Label1->setObjectName("Label1");
    Label1->move(tw(240), tw(240));
    Label1->adjustSize();
    Combo1 = new QComboBox(this);
    Combo1->setObjectName("Combo1");
    // An editable combo with NoInsert lets a number be typed without adding it to the list; Enter
    // is taken by eventFilter.
    Combo1->setEditable(true);
    Combo1->setInsertPolicy(QComboBox::NoInsert);
    Combo1->setGeometry(tw(1440), tw(240), tw(1815), tw(300));
    Label1->setBuddy(Combo1);
    // Label1 is sized first, then moved so its middle lines up with the combo's.
    Label1->move(Label1->x(), Combo1->y() + (Combo1->height() - Label1->height()) / 2);

    Picture1 = new ReceiptPanel(this, true);
    Picture1->setObjectName("Picture1");
    Picture1->setGeometry(tw(240), tw(720), tw(8535), tw(4335));
    Picture1->setPicture(receiptBackground());

    auto makeBox = [this](const QString& name, int left, int top, int width, int height) {
        auto* box = new QLineEdit(Picture1);
        box->setObjectName(name);
        Picture1->place(box, left, top, width, height);
        return box;
    };
    auto makeLabel = [this](const QString& name, int left, int top, int width, int height) {
        QLabel* l = receiptLabel(Picture1, name);
        Picture1->place(l, left, top, width, height);
        return l;
    };
    txtloupannum = makeBox("txtloupannum", 1680, 840, 1095, 270);
    Label2 = makeLabel("Label2", 4080, 840, 735, 255);
    Label3 = makeLabel("Label3", 5040, 840, 255, 255);
    Label4 = makeLabel("Label4", 5520, 840, 255, 255);
    Label5 = makeLabel("Label5", 7680, 840, 735, 255);
    Combo2 = new QComboBox(Picture1);
    Combo2->setObjectName("Combo2");
    Combo2->setEditable(true);
    Combo2->setInsertPolicy(QComboBox::NoInsert);
    Combo2->addItems(paymentManners());
    // No manner is preselected: the box starts empty rather than showing 现金.
    Combo2->setCurrentIndex(-1);
    Combo2->setEditText(QString());
    Picture1->place(Combo2, 3840, 1680, 1335, 300);
    txtprice = makeBox("txtprice", 6480, 1800, 1215, 270);
    Label6 = makeLabel("Label6", 1440, 3360, 4095, 255);
    Label7 = makeLabel("Label7", 6600, 3360, 1335, 255);
    txtskr = makeBox("txtskr", 4680, 3840, 975, 270);
    txtjkr = makeBox("txtjkr", 6600, 3840, 1335, 270);
    // The captions are printed on the receipt, not labels: a screen reader takes them from here.
    txtloupannum->setAccessibleName("缴款楼盘编号：");
    Combo2->setAccessibleName("交款方式");
    Combo2->setAccessibleDescription("交款方式");   // a list is named by its text; the caption stays here
    txtprice->setAccessibleName("收款金额");
    txtskr->setAccessibleName("收款人：");
    txtjkr->setAccessibleName("交款人：");
    // A value label keeps its value as its name; the caption describes it.
    Label2->setAccessibleDescription("年");
    Label3->setAccessibleDescription("月");
    Label4->setAccessibleDescription("日");
    Label5->setAccessibleDescription("№");
    Label6->setAccessibleDescription("合计金额（大写）：");
    Label7->setAccessibleDescription("合计金额（小写）：");

    auto makeButton = [this](const QString& name, const QString& caption, int left) {
        auto* b = new QPushButton(caption, this);
        b->setObjectName(name);
        b->setGeometry(tw(left), tw(5160), tw(1215), tw(300));
        b->setAutoDefault(false);
        return b;
    };
    cmdsave = makeButton("cmdsave", "保存", 1080);
    cmddel = makeButton("cmddel", "删除", 3240);
    cdmprint = makeButton("cdmprint", "打印", 5280);
    cmdexit = makeButton("cmdexit", "退出", 7440);
    connect(cmdsave, &QPushButton::clicked, this, &frmshoukuanlogin::cmdsave_Click);
    connect(cmddel, &QPushButton::clicked, this, &frmshoukuanlogin::cmddel_Click);
    connect(cdmprint, &QPushButton::clicked, this, &frmshoukuanlogin::cdmprint_Click);
    connect(cmdexit, &QPushButton::clicked, this, &frmshoukuanlogin::cmdexit_Click);
    connect(Combo1, &QComboBox::textActivated, this, &frmshoukuanlogin::Combo1_Chosen);
    connect(Combo1, &QComboBox::editTextChanged, this, &frmshoukuanlogin::Combo1_TextChanged);
    // Enter in the number box looks the typed number up (handled here once; the box and the combo
    // would otherwise each react to it).
    Combo1->lineEdit()->installEventFilter(this);

    load();
}

frmshoukuanlogin::~frmshoukuanlogin() = default;

bool frmshoukuanlogin::eventFilter(QObject* watched, QEvent* event)
{
    // Returning true stops the key here; other keys and other objects go through the base filter.
    if (watched == Combo1->lineEdit() && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            Combo1_Chosen(Combo1->currentText());
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void frmshoukuanlogin::load()
{
    try {
        // The read comes before the model swap, so a failure leaves Combo1 with its empty starting
        // list while the receipt stays usable.
        TextColumn numbers = CurrentDb().ReadTextColumn("select icm_ID from 收款登记 order by icm_ID");
        // The blocker keeps the model change and the cleared text from emitting editTextChanged
        // into Combo1_TextChanged.
        const QSignalBlocker block(Combo1);
        // A large office has hundreds of thousands of numbers: they stay in one compact list.
        Combo1->setModel(new TextColumnModel(std::move(numbers), Combo1));
        // Every entry is one line: the drop-down need not measure each of them before it opens.
        if (auto* list = qobject_cast<QListView*>(Combo1->view())) list->setUniformItemSizes(true);
        Combo1->setCurrentIndex(-1);
        Combo1->setEditText(QString());
    } catch (const std::exception& e) {
        msgBoxDefaultTitle(describe(e));
    }
}

void frmshoukuanlogin::showDate(const QDate& d)
{
    // An invalid date, as from a null date column, leaves the three date labels blank.
    Label2->setText(d.isValid() ? QString::number(d.year()) : QString());
    Label3->setText(d.isValid() ? QString::number(d.month()) : QString());
    Label4->setText(d.isValid() ? QString::number(d.day()) : QString());
}

void frmshoukuanlogin::showAmount(Currency amount)
{
    Label6->setText(chineseAmount(amount));
    Label7->setText(amount.toString());
}

// Clearing shown_ is what turns the screen back to a new receipt: 保存 is allowed again and 删除 does
// nothing. Combo1 itself is not touched.
void frmshoukuanlogin::blankReceipt()
{
    shown_.clear();
    for (QLineEdit* box : {txtloupannum, txtprice, txtskr, txtjkr}) box->clear();
    for (QLabel* label : {Label2, Label3, Label4, Label5, Label6, Label7}) label->clear();
    Combo2->setCurrentIndex(-1);
    Combo2->setEditText(QString());
}

// Acts only while a stored collection is shown, so emptying the box while a new receipt is being
// typed keeps its fields.
void frmshoukuanlogin::Combo1_TextChanged(const QString& text)
{
    // Emptying the number box starts a new receipt.
    if (text.isEmpty() && !shown_.isEmpty()) blankReceipt();
}

void frmshoukuanlogin::Combo1_Chosen(const QString& number)
{
    try {
        // An empty choice clears the receipt instead of looking up a blank number.
        if (number.isEmpty()) {
            blankReceipt();
            return;
        }
        showCollection(number);
    } catch (const std::exception& e) {
        msgBoxDefaultTitle(describe(e));
    }
}

void frmshoukuanlogin::showCollection(const QString& number)
{
    auto rs = CurrentDb().OpenRecordset("select * from 收款登记 where icm_ID = ?", adOpenKeyset, adLockOptimistic,
                                        number);
    // A listed number with no row is dropped from Combo1 under a blocker; removing it can change
    // the edit text, so the typed number is put back for correction.
    if (rs->RecordCount() == 0) {
        rs->Close();
        // Removed meanwhile (or typed wrong): it is not offered again.
        const int at = Combo1->findText(number, Qt::MatchExactly);
        if (at >= 0) {
            const QSignalBlocker block(Combo1);
            Combo1->removeItem(at);
            Combo1->setEditText(number);
        }
        msgBox("无相关纪录", vbExclamation, "");
        return;
    }
    // Column 4 holds the amount; it is converted and put into words before any field changes, so a
    // failure here throws with the previous receipt still intact on screen.
    const auto amount = currencyOf(rs->value(4));
    if (!amount) throw DbError("溢出");
    const QString amountWords = chineseAmount(*amount);
    // Columns follow the insert in cmdsave_Click: 0 number, 2 unit, 3 date, 4 amount, 5 manner, 6
    // collector, 7 payer; column 1, the contract, is not shown.
    shown_ = rs->text(0);
    setFittingText(Label5, shown_);
    txtloupannum->setText(rs->text(2));
    showDate(rs->value(3).toDate());
    txtprice->setText(amount->toString());
    Label6->setText(amountWords);
    Label7->setText(amount->toString());
    // The stored manner is set as edit text, so it shows even when it is not one of
    // paymentManners.
    Combo2->setEditText(rs->text(5));
    txtskr->setText(rs->text(6));
    txtjkr->setText(rs->text(7));
    rs->Close();
}

void frmshoukuanlogin::cmdsave_Click()
{
    try {
        if (!shown_.isEmpty()) {
            // Saving a shown receipt again would count the same money twice.
            msgBox("收款单" + shown_ + "已经保存过，不能重复保存！清空单据编号可登记新的收款。", vbExclamation,
                   "出错啦！");
            return;
        }
        const QString unit = txtloupannum->text();
        if (unit.trimmed().isEmpty()) {
            msgBox("楼盘编号不能为空！", vbExclamation, "出错啦！");
            txtloupannum->setFocus();
            return;
        }
        // This early check only gives a quick message and focus; the transaction below checks
        // again.
        if (!contractOfUnit(unit)) {
            msgBox("该楼盘还没有签订合同！", vbExclamation, "出错啦！");
            txtloupannum->setFocus();
            return;
        }
        const auto amount = Currency::parse(txtprice->text());
        if (!amount) {
            msgBox("收款金额请输入数字！", vbExclamation, "");
            txtprice->setFocus();
            return;
        }
        // The written amount is built before the transaction, so an amount too large for Chinese
        // numerals throws before anything is stored.
        const QString amountWords = chineseAmount(*amount);
        const QDate today = prompt().today();

        // The contract lookup and the new number share the write transaction with the insert, so two
        // workstations never take one number and a voided contract is not recorded against.
        QString number;
        {
            Transaction t(CurrentDb());
            const auto contract = contractOfUnit(unit);
            if (contract) {
                number = nextCollectionNumber();
                // The query on the new number serves only to get a recordset to AddNew into; it
                // finds no row while that number is free.
                auto rs = CurrentDb().OpenRecordset("select * from 收款登记 where icm_ID = ?", adOpenKeyset,
                                                    adLockOptimistic, number);
                rs->setAuditScreen(windowTitle());
                rs->AddNew();
                rs->setValue(0, number);
                rs->setValue(1, *contract);
                rs->setValue(2, unit);
                rs->setValue(3, today);
                rs->setValue(4, QVariant::fromValue(*amount));
                rs->setValue(5, Combo2->currentText());
                rs->setValue(6, txtskr->text());
                rs->setValue(7, txtjkr->text());
                rs->Update();
                rs->Close();
                // Without a contract the block is left without commit, and number stays empty for
                // the check below.
                t.commit();
            }
        }
        if (number.isEmpty()) {
            msgBox("该楼盘还没有签订合同！", vbExclamation, "出错啦！");
            txtloupannum->setFocus();
            return;
        }

        // Recording the new number in shown_ makes a second 保存 of this receipt refused and lets 删除
        // remove it.
        shown_ = number;
        setFittingText(Label5, number);
        showDate(today);
        Label6->setText(amountWords);
        Label7->setText(amount->toString());
        {
            // Blocked so that setting the text does not reach Combo1_TextChanged; the new number
            // is appended at the end of the list, not in sorted place.
            const QSignalBlocker block(Combo1);
            Combo1->addItem(number);
            Combo1->setCurrentIndex(Combo1->count() - 1);
        }
        msgBox("保存成功！", vbExclamation, "");
    } catch (const std::exception& e) {
        msgBoxDefaultTitle(describe(e));
    }
}

void frmshoukuanlogin::cmddel_Click()
{
    try {
        if (shown_.isEmpty()) return;   // nothing stored is shown: nothing to delete
        if (msgBox("确定要删除吗？", vbYesNo, "") != vbYes) return;
        auto rs = CurrentDb().OpenRecordset("select * from 收款登记 where icm_ID = ?", adOpenKeyset,
                                            adLockOptimistic, shown_);
        rs->setAuditScreen(windowTitle());
        // A row already removed elsewhere is not reported: the number is still dropped from the
        // list and the receipt cleared.
        if (rs->RecordCount() > 0) rs->Delete();
        rs->Close();
        const QString deleted = shown_;
        {
            // Clearing the edit text under the blocker keeps Combo1_TextChanged out; blankReceipt
            // below does the clearing itself.
            const QSignalBlocker block(Combo1);
            const int at = Combo1->findText(deleted, Qt::MatchExactly);
            if (at >= 0) Combo1->removeItem(at);
            Combo1->setCurrentIndex(-1);
            Combo1->setEditText(QString());
        }
        blankReceipt();
        msgBox("删除成功！", vbExclamation, "OK");
    } catch (const std::exception& e) {
        msgBoxDefaultTitle(describe(e));
    }
}

void frmshoukuanlogin::cdmprint_Click()
{
    try {
        // Label5 is empty on a new, unsaved receipt, so the caption then carries no number.
        printReceipt(Picture1, "售楼收据" + Label5->text());
    } catch (const std::exception& e) {
        msgBoxDefaultTitle(describe(e));
    }
}

void frmshoukuanlogin::cmdexit_Click()
{
    close();
}

}  // namespace qv
