/*
 * Wraps an editable QComboBox whose list is filled from the second column of the DataSource query
 * each time the program shows it, once a user name is set. One event filter on both the combo box
 * and its line edit turns keys and double clicks into signals and lets a KeyPress handler swallow
 * a key. The same filter turns Enter into a posted Tab and checks the text against the list when
 * the focus leaves. The height stays at 300 twips whatever size the host gives.
 */
#include "controls/usrcombo.h"
#include "core/appservices.h"
#include "core/db/currentdb.h"
#include "core/db/dberror.h"
#include "core/prompt.h"
#include "core/db/session.h"
#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>

namespace qv {

namespace {

int keyCodeOf(const QKeyEvent* e)
{
    const int k = e->key();
    // Named keys get their character codes. Every other key, letters and digits included, keeps
    // its Qt key value, which for A–Z and 0–9 equals the upper-case character code.
    if (k == Qt::Key_Return || k == Qt::Key_Enter) return 13;
    if (k == Qt::Key_Tab || k == Qt::Key_Backtab) return 9;
    if (k == Qt::Key_Escape) return 27;
    if (k == Qt::Key_Backspace) return 8;
    if (k == Qt::Key_Space) return 32;
    if ((k >= Qt::Key_0 && k <= Qt::Key_9) || (k >= Qt::Key_A && k <= Qt::Key_Z)) return k;
    return k;
}

int shiftOf(const QInputEvent* e)
{
    const auto m = e->modifiers();
    return (m & Qt::ShiftModifier ? 1 : 0) | (m & Qt::ControlModifier ? 2 : 0) | (m & Qt::AltModifier ? 4 : 0);
}

}  // namespace

usrCombo::usrCombo(QWidget* parent) : QWidget(parent)
{
    Combo1 = new QComboBox(this);
    Combo1->setObjectName("Combo1");
    Combo1->setEditable(true);
    Combo1->setInsertPolicy(QComboBox::NoInsert);
    Combo1->setCompleter(nullptr);
    Combo1->setEditText("Combo1");
    setFocusProxy(Combo1);
    Combo1->installEventFilter(this);
    Combo1->lineEdit()->installEventFilter(this);
    connect(Combo1, &QComboBox::activated, this, [this] { emit Click(); });
    resize(tw(1935), tw(300));
}

QSize usrCombo::sizeHint() const { return {tw(1935), tw(300)}; }

bool usrCombo::Enabled() const { return Combo1->isEnabled(); }
void usrCombo::setEnabledProperty(bool on) { Combo1->setEnabled(on); }
QString usrCombo::Text() const { return Combo1->currentText(); }
void usrCombo::setText(const QString& text) { Combo1->setEditText(text); }

void usrCombo::loadList()
{
    if (CurrentUserName.isEmpty()) return;
    try {
        RecordsetPtr rs = CurrentDb().OpenRecordset(dataSource_);
        Combo1->clear();
        QString first;
        bool any = false;
        // If the first row's list column is null, the edit text ends up empty; otherwise it shows
        // the first row's text. An empty result leaves the list cleared and the edit text
        // unchanged.
        for (; !rs->Eof(); rs->MoveNext()) {
            // A null in the list column gives no entry.
            if (rs->isNull(1)) {
                if (!any) first.clear();
            } else {
                Combo1->addItem(rs->text(1));
                if (!any) first = rs->text(1);
            }
            any = true;
        }
        if (any) Combo1->setEditText(first);
        rs->Close();
    } catch (const std::exception& e) {
        msgBoxDefaultTitle(describe(e));
    }
}

bool usrCombo::checkText()
{
    QString joined;
    // With items 北京 and 上海 the string is "北京|上海||", and the current text is accepted when it
    // occurs in it.
    for (int i = 0; i < Combo1->count(); ++i) joined += Combo1->itemText(i) + "|";
    joined += "|";
    if (joined.contains(Combo1->currentText())) return true;
    ShowMessage(kNotInList, vbInformation);
    Combo1->setFocus(Qt::OtherFocusReason);
    return false;
}

bool usrCombo::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::KeyPress: {
        auto* k = static_cast<QKeyEvent*>(event);
        int code = keyCodeOf(k);
        int shift = shiftOf(k);
        emit KeyDown(code, shift);
        int ascii = 0;
        if (code == 13) ascii = 13;
        else if (code == 27) ascii = 27;
        else if (code == 8) ascii = 8;
        else if (!k->text().isEmpty() && k->text().at(0).unicode() >= 32) ascii = k->text().at(0).unicode();
        // Keys that type nothing, such as arrows or the Tab posted below (it carries no text),
        // pass through without a KeyPress signal.
        if (ascii == 0) return false;
        emit KeyPress(ascii);
        if (ascii == 0) return true;          // the host swallowed the key
        if (ascii == 13) {
            // Enter moves on to the next field, as Tab would.
            QApplication::postEvent(Combo1,
                                    new QKeyEvent(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier));
            return true;
        }
        return false;
    }
    case QEvent::KeyRelease: {
        auto* k = static_cast<QKeyEvent*>(event);
        if (!k->isAutoRepeat()) emit KeyUp(keyCodeOf(k), shiftOf(k));
        return false;
    }
    case QEvent::MouseButtonDblClick:
        emit DblClick();
        return false;
    case QEvent::FocusOut: {
        auto* f = static_cast<QFocusEvent*>(event);
        // Opening the list or switching to another program is not leaving the field.
        if (watched != Combo1 || checking_ || f->reason() == Qt::PopupFocusReason ||
            f->reason() == Qt::ActiveWindowFocusReason)
            return false;
        // An open drop-down list also holds the check back. A FocusOut seen through the line edit
        // is skipped, so each leave is checked once, on the combo box.
        if (Combo1->view() && Combo1->view()->isVisible()) return false;
        // checking_ blocks a nested check, since the message box and setFocus in checkText can
        // deliver another FocusOut before it returns.
        checking_ = true;
        checkText();
        checking_ = false;
        return false;
    }
    default:
        return false;
    }
}

void usrCombo::showEvent(QShowEvent* e)
{
    QWidget::showEvent(e);
    // Only shows made by the program reload the list; a window re-exposed by the window system
    // does not.
    if (!e->spontaneous()) loadList();
}

void usrCombo::resizeEvent(QResizeEvent* e)
{
    QWidget::resizeEvent(e);
    // Resizing again inside this handler triggers one more resizeEvent, where the height already
    // matches, so the height snaps back to 300 twips without looping.
    if (height() != tw(300)) resize(width(), tw(300));
    Combo1->setGeometry(0, 0, width(), tw(300));
}

}  // namespace qv
