/*
 * Lays out six record buttons in a fixed row and moves them through an idle, adding and editing
 * cycle. Each click first emits its signal so the host can act, then toIdle or toEditing switches
 * the buttons and records the state that CurrentSate returns. Save returns to idle only if the
 * host called SaveStatic(true) while handling Save; the flag keeps its last value and starts
 * false.
 */
#include "controls/usrbar.h"
#include "core/appservices.h"
#include "core/prompt.h"
#include <QPointer>
#include <QPushButton>
#include <QShowEvent>

namespace qv {

usrBar::usrBar(QWidget* parent) : QWidget(parent)
{
    struct ButtonDef { QPushButton** member; const char* name; const char* caption; };
    const ButtonDef buttons[] = {
        {&IsBAddNew, "IsBAddNew", "新增"}, {&IsBEdit, "IsBEdit", "编辑"},   {&IsBDelData, "IsBDelData", "删除"},
        {&IsBSave, "IsBSave", "保存"},     {&IsBCancel, "IsBCancel", "取消"}, {&IsBClose, "IsBClose", "关闭"},
    };
    int left = 0;
    for (const ButtonDef& s : buttons) {
        auto* b = new QPushButton(QString::fromUtf8(s.caption), this);
        b->setObjectName(QString::fromLatin1(s.name));
        // Buttons are kButtonStep twips apart, so their left edges fall at 0, 840, … 4200 twips,
        // and tw converts each twip value before it reaches setGeometry.
        b->setGeometry(tw(left), 0, tw(kButtonWidth), tw(kButtonHeight));
        *s.member = b;
        left += kButtonStep;
    }
    IsBSave->setEnabled(false);

    connect(IsBAddNew, &QPushButton::clicked, this, [this] {
        emit AddNew();
        if (addOnly_) {
            IsBAddNew->setEnabled(false);
            return;
        }
        toEditing(Adding);
    });
    connect(IsBEdit, &QPushButton::clicked, this, [this] {
        emit Edit();
        toEditing(Editing);
    });
    connect(IsBDelData, &QPushButton::clicked, this, [this] {
        emit DelData();
        IsBSave->setEnabled(false);
    });
    connect(IsBSave, &QPushButton::clicked, this, [this] {
        emit Save();
        if (!saveAccepted_) return;
        toIdle();
    });
    connect(IsBCancel, &QPushButton::clicked, this, [this] {
        emit Cancel();
        toIdle();
    });
    connect(IsBClose, &QPushButton::clicked, this, [this] {
        // The guard becomes null if a CloseForm handler deletes this toolbar, so window() is then
        // never called on a destroyed widget.
        QPointer<usrBar> self(this);
        emit CloseForm();
        // The host may already have closed (and deleted) its screen.
        if (self) window()->close();
    });
    // The toolbar always keeps the size of its button row.
    setFixedSize(sizeHint());
}

// The width ends at the sixth button's right edge, 5 × 840 + 735 = 4935 twips, and the height adds
// 5 twips below the buttons.
QSize usrBar::sizeHint() const { return {tw(5 * kButtonStep + kButtonWidth), tw(kButtonHeight + 5)}; }

void usrBar::toIdle()
{
    state_ = Idle;
    for (QPushButton* b : {IsBAddNew, IsBEdit, IsBDelData, IsBCancel}) b->setEnabled(true);
    IsBSave->setEnabled(false);
}

void usrBar::toEditing(State s)
{
    state_ = s;
    for (QPushButton* b : {IsBAddNew, IsBEdit, IsBDelData}) b->setEnabled(false);
    IsBSave->setEnabled(true);
}

bool usrBar::DelInfo(const QString& name)
{
    if (name.isEmpty()) return true;
    return ShowMessage("您确定要删除 " + name + " 的信息?", vbYesNo | vbQuestion) != vbNo;
}

void usrBar::showEvent(QShowEvent* e)
{
    QWidget::showEvent(e);
    if (!e->spontaneous()) DecorateCaptions();
}

}  // namespace qv
