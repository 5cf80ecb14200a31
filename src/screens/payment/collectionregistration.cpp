/*
 * Runs the sales-receipt window. A combo of stored receipt numbers sits above a ReceiptPanel
 * painted with a drawn receipt form, and edit boxes and value labels are placed on that panel.
 * mode_ switches between Filling, where the boxes take a new collection that cmdsave_Click passes
 * to recordCollection, and Shown, where a collection fetched by findCollection is displayed and
 * can be printed or deleted but not saved again. shown_ holds the displayed receipt's number.
 * Choosing or entering a number in Combo1 shows that receipt, and emptying Combo1 while one is
 * shown returns to a blank receipt. QSignalBlockers keep programmatic changes to Combo1 from
 * reaching its handlers.
 */
#include "screens/payment/collectionregistration.h"
#include "core/appservices.h"
#include "core/db/currentdb.h"
#include "core/db/dberror.h"
#include "core/prompt.h"
#include "core/textcolumnmodel.h"
#include "model/chineseformat.h"
#include "screens/payment/receiptpanel.h"
#include "services/collections.h"
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QSignalBlocker>
#include <stdexcept>

namespace qv {

namespace {

QString chineseAmount(Currency amount)
{
    const auto text = ChineseFormat(amount);
    // When ChineseFormat yields nothing, the exception is thrown, and callers' catch blocks show
    // it through describe().
    if (!text) throw std::overflow_error("溢出");
    return *text;
}

}  // namespace

QImage CollectionRegistration::receiptBackground()
{
    // Everything below is drawn in pixel coordinates of this 571 by 288 image.
    QImage image(571, 288, QImage::Format_RGB888);
    image.fill(Qt::white);
    ReceiptDrawing d(image);
    d.textCentered(0, 571, 2, "房地产收款专用票据", 13);
    d.textCentered(0, 571, 19, "售 楼 收 据", 20, true);
    // The two close lines form a double underline beneath the heading.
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
    // Outer border of the table, drawn 2 wide, from the header top to the bottom of the total row.
    d.rect(left, top, right, bottom, 2);
    // The column dividers stop at totalTop, so the total row spans the full width.
    d.vline(col2, top, totalTop);
    d.vline(col3, top, totalTop);
    d.textCentered(left, col2, 84, "收 款 项 目 及 名 称", 13, true);
    d.textCentered(col2, col3, 84, "交 款 方 式", 13, true);
    d.textCentered(col3, right, 84, "收 款 金 额", 13, true);
    d.hline(left, right, headerBottom);
    const int rowTops[4] = {headerBottom, 142, 166, 190};
    // The line at headerBottom is drawn just above, so the loop starts at 1 and draws only the
    // lines at 142, 166 and 190.
    for (int i = 1; i < 4; ++i) d.hline(left, right, rowTops[i]);
    // Centred vertically in the first row: (106 + 142) / 2 - 8 = 116.
    d.textCentered(left, col2, (headerBottom + 142) / 2 - 8, "收售楼款");
    d.hline(left, right, totalTop);
    d.textRight(94, 224, "合计金额：");
    d.textRight(437, 224, "¥");

    d.text(20, 256, "收款单位（财务章）");
    d.textRight(310, 256, "收款人：");
    d.textRight(438, 256, "交款人：");
    return image;
}

QStringList CollectionRegistration::paymentManners()
{
    return {"现金", "支票", "转账", "刷卡"};
}

CollectionRegistration::CollectionRegistration(QWidget* parent) : QWidget(parent)
{
    setObjectName("frmshoukuanlogin");
    setWindowTitle("收款管理");
    // The window has no maximize button, and its size is fixed just below.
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
    Combo1->setEditable(true);
    // Typed numbers are never added to the list; typing is used only to look a receipt up.
    Combo1->setInsertPolicy(QComboBox::NoInsert);
    Combo1->setGeometry(tw(1440), tw(240), tw(1815), tw(300));
    Label1->setBuddy(Combo1);
    // The caption is centred vertically on the combo: y = combo top + (combo height - label
    // height) / 2.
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
    // Nothing is preselected and the edit text is cleared. Because the combo is editable, a manner
    // not in the list can be typed.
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
        // No button takes Enter, so Enter in the number box reaches only the event filter.
        b->setAutoDefault(false);
        return b;
    };
    cmdsave = makeButton("cmdsave", "保存", 1080);
    cmddel = makeButton("cmddel", "删除", 3240);
    cdmprint = makeButton("cdmprint", "打印", 5280);
    cmdexit = makeButton("cmdexit", "退出", 7440);
    connect(cmdsave, &QPushButton::clicked, this, &CollectionRegistration::cmdsave_Click);
    connect(cmddel, &QPushButton::clicked, this, &CollectionRegistration::cmddel_Click);
    connect(cdmprint, &QPushButton::clicked, this, &CollectionRegistration::cdmprint_Click);
    connect(cmdexit, &QPushButton::clicked, this, &CollectionRegistration::cmdexit_Click);
    // Picking an entry from the drop-down shows that receipt.
    connect(Combo1, &QComboBox::textActivated, this, &CollectionRegistration::Combo1_Chosen);
    connect(Combo1, &QComboBox::editTextChanged, this, &CollectionRegistration::Combo1_TextChanged);
    // Enter in the number box looks the typed number up (handled here once; the box and the combo
    // would otherwise each react to it).
    Combo1->lineEdit()->installEventFilter(this);

    load();
}

CollectionRegistration::~CollectionRegistration() = default;

bool CollectionRegistration::eventFilter(QObject* watched, QEvent* event)
{
    // Only Return and Enter in Combo1's line edit are taken. Every other event passes through to
    // the base class.
    if (watched == Combo1->lineEdit() && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            Combo1_Chosen(Combo1->currentText());
            // The key is consumed, so the combo does not react to it a second time.
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void CollectionRegistration::load()
{
    try {
        // All receipt numbers in ascending order, read in one query.
        TextColumn numbers = CurrentDb().ReadTextColumn("select icm_ID from 收款登记 order by icm_ID");
        // The blocker keeps the model swap and the clearing below from reaching
        // Combo1_TextChanged.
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

void CollectionRegistration::showDate(const QDate& d)
{
    // An invalid date leaves all three date labels blank.
    Label2->setText(d.isValid() ? QString::number(d.year()) : QString());
    Label3->setText(d.isValid() ? QString::number(d.month()) : QString());
    Label4->setText(d.isValid() ? QString::number(d.day()) : QString());
}

void CollectionRegistration::showAmount(Currency amount)
{
    // The words are built first, so an overflow throws before either label changes.
    Label6->setText(chineseAmount(amount));
    Label7->setText(amount.toString());
}

void CollectionRegistration::blankReceipt()
{
    // Back to taking a new collection. shown_ is cleared, so nothing stored counts as shown any
    // more.
    mode_ = Mode::Filling;
    shown_.clear();
    for (QLineEdit* box : {txtloupannum, txtprice, txtskr, txtjkr}) box->clear();
    for (QLabel* label : {Label2, Label3, Label4, Label5, Label6, Label7}) label->clear();
    Combo2->setCurrentIndex(-1);
    Combo2->setEditText(QString());
}

void CollectionRegistration::Combo1_TextChanged(const QString& text)
{
    // Emptying the number box starts a new receipt.
    if (text.isEmpty() && mode_ == Mode::Shown) blankReceipt();
}

void CollectionRegistration::Combo1_Chosen(const QString& number)
{
    try {
        // An empty number, such as Enter on a blank box, gives a blank receipt.
        if (number.isEmpty()) {
            blankReceipt();
            return;
        }
        showCollection(number);
    } catch (const std::exception& e) {
        msgBoxDefaultTitle(describe(e));
    }
}

void CollectionRegistration::showCollection(const QString& number)
{
    const auto stored = findCollection(CurrentDb(), number);
    // There is no stored receipt under this number.
    if (!stored) {
        // Removed meanwhile (or typed wrong): it is not offered again.
        const int at = Combo1->findText(number, Qt::MatchExactly);
        if (at >= 0) {
            // The blocker keeps the removal from firing the combo handlers, and the typed number
            // is put back as the edit text.
            const QSignalBlocker block(Combo1);
            Combo1->removeItem(at);
            Combo1->setEditText(number);
        }
        msgBox("无相关纪录", vbExclamation, "");
        return;
    }
    // The words are computed before any field changes, so an overflow leaves the previous display
    // and mode in place.
    const QString amountWords = chineseAmount(stored->amount);
    mode_ = Mode::Shown;
    // shown_ takes the stored number, which is what delete and the save guard use.
    shown_ = stored->number;
    setFittingText(Label5, shown_);
    txtloupannum->setText(stored->unit);
    showDate(stored->date);
    txtprice->setText(stored->amount.toString());
    Label6->setText(amountWords);
    Label7->setText(stored->amount.toString());
    // Set as edit text, because a stored manner need not be one of the listed choices.
    Combo2->setEditText(stored->manner);
    txtskr->setText(stored->collector);
    txtjkr->setText(stored->payer);
}

void CollectionRegistration::cmdsave_Click()
{
    try {
        // A receipt already on display was saved before. Saving it again would record the same
        // money twice.
        if (mode_ == Mode::Shown) {
            // Saving a shown receipt again would count the same money twice.
            msgBox("收款单" + shown_ + "已经保存过，不能重复保存！清空单据编号可登记新的收款。", vbExclamation,
                   "出错啦！");
            return;
        }
        CollectionDraft draft;
        draft.unit = txtloupannum->text();
        // Validating the parsed amount and the unit is left to recordCollection, which reports
        // problems through result.outcome.
        draft.amount = Currency::parse(txtprice->text());
        draft.manner = Combo2->currentText();
        draft.collector = txtskr->text();
        draft.payer = txtjkr->text();
        // A new collection is always dated today, taken from prompt().
        draft.date = prompt().today();
        const CollectionResult result = recordCollection(CurrentDb(), draft, windowTitle());
        switch (result.outcome) {
        case CollectionOutcome::Saved: break;
        // Each failure outcome gets its own message title. Saved shows nothing here, and its
        // message is shown after the display is updated.
        case CollectionOutcome::BlankUnit:
        case CollectionOutcome::NoContract: msgBox(result.message, vbExclamation, "出错啦！"); break;
        case CollectionOutcome::NotANumber: msgBox(result.message, vbExclamation, ""); break;
        case CollectionOutcome::Overflow: msgBoxDefaultTitle(result.message); break;
        }
        // Focus moves to the field the result names, if any.
        if (result.focus == CollectionField::Unit) txtloupannum->setFocus();
        if (result.focus == CollectionField::Amount) txtprice->setFocus();
        // Any outcome other than success stops here, leaving the typed fields for correction.
        if (!result.ok()) return;

        mode_ = Mode::Shown;
        shown_ = result.number;
        setFittingText(Label5, result.number);
        showDate(draft.date);
        Label6->setText(result.amountInWords);
        // draft.amount is dereferenced only here, after recordCollection has reported success.
        Label7->setText(draft.amount->toString());
        {
            const QSignalBlocker block(Combo1);
            // The new number is appended at the end of the list and made current, with signals
            // blocked so showCollection does not run.
            Combo1->addItem(result.number);
            Combo1->setCurrentIndex(Combo1->count() - 1);
        }
        msgBox(result.message, vbExclamation, "");
    } catch (const std::exception& e) {
        msgBoxDefaultTitle(describe(e));
    }
}

void CollectionRegistration::cmddel_Click()
{
    try {
        // Delete does anything only in Shown mode; otherwise no stored receipt is on display.
        if (mode_ != Mode::Shown) return;   // nothing stored is shown: nothing to delete
        // Anything other than Yes cancels.
        if (msgBox("确定要删除吗？", vbYesNo, "") != vbYes) return;
        // Removed meanwhile by another workstation: gone all the same.
        deleteCollection(CurrentDb(), shown_, windowTitle());
        // Kept in its own variable because blankReceipt below clears shown_.
        const QString deleted = shown_;
        {
            const QSignalBlocker block(Combo1);
            const int at = Combo1->findText(deleted, Qt::MatchExactly);
            if (at >= 0) Combo1->removeItem(at);
            // The number box is cleared under the blocker. The form itself is blanked on the next
            // line.
            Combo1->setCurrentIndex(-1);
            Combo1->setEditText(QString());
        }
        // Resets the mode to Filling so the freed window takes a new receipt.
        blankReceipt();
        msgBox("删除成功！", vbExclamation, "OK");
    } catch (const std::exception& e) {
        msgBoxDefaultTitle(describe(e));
    }
}

void CollectionRegistration::cdmprint_Click()
{
    try {
        // The print title ends with the receipt number in Label5. In Filling mode, before a save,
        // that label is empty.
        printReceipt(Picture1, "售楼收据" + Label5->text());
    } catch (const std::exception& e) {
        msgBoxDefaultTitle(describe(e));
    }
}

void CollectionRegistration::cmdexit_Click()
{
    close();
}

}  // namespace qv
