/*
 * Draws the fee receipt form and runs the fee registration screen built on it. receiptBackground
 * paints the blank form into an image; the constructor lays that image into a ReceiptPanel and
 * places frameless boxes and labels over its blanks. load fills in today's date and the first free
 * receipt number. 保存 validates the amounts through checkFeeReceipt, shows the total, then stores
 * the receipt through saveFeeReceipt, with mode_ deciding whether this screen may save. 打印 hands
 * the panel to printReceipt.
 */
#include "screens/payment/feeregistration.h"
#include "core/appservices.h"
#include "core/db/currentdb.h"
#include "core/db/dberror.h"
#include "core/prompt.h"
#include "services/feereceipts.h"
#include "screens/payment/receiptpanel.h"
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>

namespace qv {

namespace {
struct Box { int left, top, width, height; };
// Positions of the eight boxes held in txtmoney: index 0 is the unit number beside the heading,
// 1-6 the six fee amounts down the right-hand column, and 7 the total in figures.
const Box moneyBoxes[8] = {{1560, 840, 1695, 270}, {6360, 1680, 1695, 300}, {6360, 2040, 1695, 270},
                           {6360, 2280, 1695, 270}, {6360, 2640, 1695, 270}, {6360, 3000, 1695, 270},
                           {6360, 3360, 1695, 270}, {6360, 3720, 1695, 270}};
}  // namespace

QImage FeeRegistration::receiptBackground()
{
    QImage image(569, 314, QImage::Format_RGB888);
    image.fill(Qt::white);
    ReceiptDrawing d(image);
    d.textCentered(0, 569, 2, "房地产 收费专用票据", 13);
    d.textCentered(0, 569, 19, "物 业 费 收 据", 20, true);
    d.hline(214, 354, 45);
    d.hline(214, 354, 47);

    // 缴费楼盘编号：[unit]  [year]年 [m]月 [d]日   №[number]
    d.textRight(102, 56, "缴费楼盘编号：");
    d.hline(104, 218, 75);
    d.text(323, 56, "年");
    d.text(355, 56, "月");
    d.text(387, 56, "日");
    d.textRight(510, 56, "№");

    // The table: items on the left, amounts on the right; the total row spans both.
    const int left = 10, right = 559, divider = 400;
    const int top = 82, headerBottom = 108, totalTop = 246, bottom = 272;
    d.rect(left, top, right, bottom, 2);
    d.vline(divider, top, totalTop);
    d.textCentered(left, divider, 86, "收 费 项 目 及 名 称", 13, true);
    d.textCentered(divider, right, 86, "收 费 金 额", 13, true);
    d.hline(left, right, headerBottom);
    // Row bounds chosen so that each amount box lies on its own row.
    const int rowTops[6] = {headerBottom, 134, 153, 174, 198, 222};
    // Row i runs from rowTops[i] to the next top, the last row to totalTop; its caption sits 8
    // pixels above the row's middle, e.g. row 0 spans 108-134, so its text starts at y 113. The
    // header rule already bounds row 0, so only rows 1-5 draw a top line.
    for (int i = 0; i < 6; ++i) {
        if (i > 0) d.hline(left, right, rowTops[i]);
        const int rowBottom = i < 5 ? rowTops[i + 1] : totalTop;
        d.text(32, (rowTops[i] + rowBottom) / 2 - 8, feeItemNames()[i]);
    }
    d.hline(left, right, totalTop);
    d.textRight(102, 248, "合计金额：");
    d.textRight(421, 248, "¥");

    d.text(20, 280, "收款单位（财务章）");
    d.textRight(302, 280, "收款人：");
    d.textRight(438, 280, "交款人：");
    return image;
}

FeeRegistration::FeeRegistration(QWidget* parent) : QWidget(parent)
{
    setObjectName("frmshoufeilogin");
    setWindowTitle("收费登记");
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                   Qt::WindowCloseButtonHint);
    setFixedSize(tw(8760), tw(5235));
    setScreenBackground(this);

    Picture1 = new ReceiptPanel(this, false);
    Picture1->setObjectName("Picture1");
    Picture1->setGeometry(tw(120), tw(120), tw(8535), tw(4575));
    Picture1->setPicture(receiptBackground());

    // Boxes are frameless so only the printed form's lines show around them; they are children of
    // Picture1 and positioned through it.
    auto makeBox = [this](const QString& name, int left, int top, int width, int height) {
        auto* box = new QLineEdit(Picture1);
        box->setObjectName(name);
        box->setFrame(false);
        Picture1->place(box, left, top, width, height);
        return box;
    };
    for (int i = 0; i < 8; ++i) {
        const Box& b = moneyBoxes[i];
        txtmoney[i] = makeBox(QString("txtmoney(%1)").arg(i), b.left, b.top, b.width, b.height);
    }
    Label1 = receiptLabel(Picture1, "Label1");
    Picture1->place(Label1, 3840, 840, 975, 255);
    Label2 = receiptLabel(Picture1, "Label2");
    Picture1->place(Label2, 5040, 840, 255, 255);
    Label3 = receiptLabel(Picture1, "Label3");
    Picture1->place(Label3, 5520, 840, 255, 255);
    Label4 = receiptLabel(Picture1, "Label4");
    Picture1->place(Label4, 7680, 840, 855, 255);
    Label6 = receiptLabel(Picture1, "Label6");
    Picture1->place(Label6, 1560, 3720, 4455, 255);
    txtskr = makeBox("txtskr", 4560, 4200, 1095, 270);
    txtjkr = makeBox("txtjkr", 6600, 4200, 1215, 270);
    // The captions are printed on the receipt, not labels: a screen reader takes them from here.
    txtmoney[0]->setAccessibleName("缴费楼盘编号：");
    // Box i (1-6) carries the name of fee item i-1, the same offset the save path uses.
    for (int i = 1; i <= 6; ++i) txtmoney[i]->setAccessibleName(feeItemNames()[i - 1]);
    txtmoney[7]->setAccessibleName("合计金额（小写）：");
    txtskr->setAccessibleName("收款人：");
    txtjkr->setAccessibleName("交款人：");
    // A value label keeps its value as its name; the caption describes it.
    Label1->setAccessibleDescription("年");
    Label2->setAccessibleDescription("月");
    Label3->setAccessibleDescription("日");
    Label4->setAccessibleDescription("№");
    Label6->setAccessibleDescription("合计金额（大写）：");

    auto makeButton = [this](const QString& name, const QString& caption, int left, int top, int width, int height) {
        auto* b = new QPushButton(caption, this);
        b->setObjectName(name);
        b->setGeometry(tw(left), tw(top), tw(width), tw(height));
        b->setAutoDefault(false);
        return b;
    };
    cmdsave = makeButton("cmdsave", "保存", 4800, 4800, 1215, 375);
    cmdprint = makeButton("cmdprint", "打印", 6120, 4800, 1095, 375);
    cmdexit = makeButton("cmdexit", "退出", 7320, 4800, 1215, 375);
    connect(cmdsave, &QPushButton::clicked, this, &FeeRegistration::cmdsave_Click);
    connect(cmdprint, &QPushButton::clicked, this, &FeeRegistration::cmdprint_Click);
    connect(cmdexit, &QPushButton::clicked, this, &FeeRegistration::cmdexit_Click);

    load();
}

FeeRegistration::~FeeRegistration() = default;

// Centres the window on its screen the first time it is shown only; later shows, such as after
// minimising, leave it where the user put it. screen() can be null before the window is placed, so
// the primary screen is used then.
void FeeRegistration::showEvent(QShowEvent* e)
{
    QWidget::showEvent(e);
    if (!centred_) {
        centred_ = true;
        if (QScreen* s = screen() ? screen() : QGuiApplication::primaryScreen()) {
            QRect r = frameGeometry();
            r.moveCenter(s->availableGeometry().center());
            move(r.topLeft());
        }
    }
}

void FeeRegistration::load()
{
    try {
        // The audit name is taken once on opening, so later title changes do not alter what the
        // trail records.
        auditScreen_ = windowTitle();
        // Box 0, the unit, stays empty; the six amounts and the total start at 0.00.
        for (int i = 1; i <= 7; ++i) txtmoney[i]->setText("0.00");
        // If anything here throws, mode_ is never set and keeps its initial Unavailable, so 保存
        // later refuses to store.
        const qint64 number = firstFeeNumber(CurrentDb());
        const QDate today = prompt().today();
        Label1->setText(QString::number(today.year()));
        Label2->setText(QString::number(today.month()));
        Label3->setText(QString::number(today.day()));
        Label4->setText(feeNumberText(number));
        mode_ = Mode::Filling;
    } catch (const std::exception& e) {
        msgBoxDefaultTitle(describe(e));
    }
}

void FeeRegistration::cmdsave_Click()
{
    try {
        FeeReceipt receipt;
        receipt.unit = txtmoney[0]->text();
        // Amount item i is read from box i + 1; the parsed result, readable or not, goes to
        // checkFeeReceipt, which reports the field at fault.
        for (int i = 0; i < kFeeItems; ++i) receipt.amounts[i] = Currency::parse(txtmoney[i + 1]->text());
        const FeeResult checked = checkFeeReceipt(receipt);
        if (!checked.ok()) {
            switch (checked.outcome) {
            case FeeOutcome::BlankUnit: msgBox(checked.message, vbExclamation, "出错啦！"); break;
            case FeeOutcome::NotANumber: msgBox(checked.message, vbExclamation, ""); break;
            default: msgBoxDefaultTitle(checked.message); break;
            }
            // Focus returns to the field the check named: the unit box, or the box of amount item
            // n at index n + 1.
            if (checked.focus == FeeField::Unit) txtmoney[0]->setFocus();
            if (checked.focus == FeeField::Amount) txtmoney[checked.amountItem + 1]->setFocus();
            return;
        }
        // The total and its written form are shown before the mode check, so even a screen that
        // cannot save displays the computed total.
        txtmoney[7]->setText(checked.total->toString());
        Label6->setText(checked.totalInWords);

        if (mode_ == Mode::Unavailable) throw DbError("对象关闭时，不允许操作。");
        receipt.number = Label4->text().toLongLong();
        receipt.date = prompt().today();
        receipt.collector = txtskr->text();
        receipt.payer = txtjkr->text();
        // Tells saveFeeReceipt that this screen already stored this receipt, which yields
        // AlreadySaved instead of a second row.
        receipt.savedHere = mode_ == Mode::Saved;
        const FeeResult saved = saveFeeReceipt(CurrentDb(), receipt, auditScreen_);
        switch (saved.outcome) {
        case FeeOutcome::Saved:
            mode_ = Mode::Saved;
            msgBox(saved.message, vbExclamation, "");
            break;
        // Another row already holds this number: the receipt takes the next free number returned
        // and goes back to Filling, so 保存 can be pressed again.
        case FeeOutcome::NumberTaken:
            msgBox(saved.message, vbExclamation, "出错啦！");
            Label4->setText(feeNumberText(saved.nextNumber));
            mode_ = Mode::Filling;
            break;
        case FeeOutcome::AlreadySaved:
            msgBox(saved.message, vbExclamation, "出错啦！");
            break;
        default:
            msgBoxDefaultTitle(saved.message);
            break;
        }
    } catch (const std::exception& e) {
        msgBoxDefaultTitle(describe(e));
    }
}

void FeeRegistration::cmdprint_Click()
{
    try {
        // The caption passed with the panel ends in the receipt number shown in Label4.
        printReceipt(Picture1, "物业费收据" + Label4->text());
    } catch (const std::exception& e) {
        msgBoxDefaultTitle(describe(e));
    }
}

void FeeRegistration::cmdexit_Click()
{
    close();
}

}  // namespace qv
