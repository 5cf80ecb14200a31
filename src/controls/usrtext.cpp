/*
 * Provides a QLineEdit whose colours are kept in the forms' packed OleColor form and converted by
 * oleToColor. It saves and reloads only non-default properties. It reports keys and mouse actions
 * through reference signals before the line edit handles them: a key press gives KeyDown, and for
 * a typed character also KeyPress, whose handler may keep, replace or zero it. Input-method text
 * takes the same route one character at a time. Focus swaps the background to the focus colour and
 * back.
 */
#include "controls/usrtext.h"
#include "core/appservices.h"
#include <QApplication>
#include <QFocusEvent>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPalette>
#include <QTimer>

namespace qv {

QColor oleToColor(OleColor c)
{
    // The high bit marks a system colour whose index is the low byte, so kSysWindowBackground
    // 0x80000005 gives index 5 and the palette's Base. Indexes not listed also give Base.
    if (c & 0x80000000u) {
        const QPalette pal = QApplication::palette();
        switch (c & 0xffu) {
        case 5: return pal.color(QPalette::Base);            // window background
        case 8: return pal.color(QPalette::Text);            // window text
        case 15: return pal.color(QPalette::Button);         // button face
        case 18: return pal.color(QPalette::ButtonText);
        case 13: return pal.color(QPalette::Highlight);
        case 14: return pal.color(QPalette::HighlightedText);
        case 17: return pal.color(QPalette::Disabled, QPalette::Text);   // grey text
        default: return pal.color(QPalette::Base);
        }
    }
    // Otherwise the value is 0x00BBGGRR with red in the low byte: kDefaultFocusColor 14608364 is
    // 0xDEE7EC, so red 236, green 231, blue 222.
    return QColor(int(c & 0xff), int((c >> 8) & 0xff), int((c >> 16) & 0xff));
}

namespace {
short shiftMask(Qt::KeyboardModifiers m)
{
    short s = 0;
    if (m & Qt::ShiftModifier) s |= 1;
    if (m & Qt::ControlModifier) s |= 2;
    if (m & Qt::AltModifier) s |= 4;
    return s;
}

short buttonMask(Qt::MouseButtons b)
{
    short s = 0;
    if (b & Qt::LeftButton) s |= 1;
    if (b & Qt::RightButton) s |= 2;
    if (b & Qt::MiddleButton) s |= 4;
    return s;
}

// Windows virtual-key codes, which is what hosts written for KeyDown/KeyUp compare against.
short virtualKey(const QKeyEvent* e)
{
    const int k = e->key();
    // Qt's key values for A–Z and 0–9 already equal the upper-case character codes. F1 maps to
    // 112, F2 to 113, and so on.
    if ((k >= Qt::Key_A && k <= Qt::Key_Z) || (k >= Qt::Key_0 && k <= Qt::Key_9)) return short(k);
    if (k >= Qt::Key_F1 && k <= Qt::Key_F24) return short(112 + (k - Qt::Key_F1));
    switch (k) {
    case Qt::Key_Backspace: return 8;
    case Qt::Key_Tab: case Qt::Key_Backtab: return 9;
    case Qt::Key_Return: case Qt::Key_Enter: return 13;
    case Qt::Key_Shift: return 16;
    case Qt::Key_Control: return 17;
    case Qt::Key_Alt: return 18;
    case Qt::Key_Pause: return 19;
    case Qt::Key_CapsLock: return 20;
    case Qt::Key_Escape: return 27;
    case Qt::Key_Space: return 32;
    case Qt::Key_PageUp: return 33;
    case Qt::Key_PageDown: return 34;
    case Qt::Key_End: return 35;
    case Qt::Key_Home: return 36;
    case Qt::Key_Left: return 37;
    case Qt::Key_Up: return 38;
    case Qt::Key_Right: return 39;
    case Qt::Key_Down: return 40;
    case Qt::Key_Insert: return 45;
    case Qt::Key_Delete: return 46;
    // Any other key falls back to the platform's native code, cut to 16 bits to fit a short.
    default: return short(e->nativeVirtualKey() & 0xffff);
    }
}

// The character a key press types, as the 16-bit code hosts receive; -1 when it types none.
int typedCharacter(const QKeyEvent* e)
{
    const QString t = e->text();
    // A key with no text, or a character that needs two UTF-16 units, counts as typing nothing.
    if (t.size() != 1) return -1;
    return t.at(0).unicode();
}
}  // namespace

UsrText::UsrText(QWidget* parent) : QLineEdit(parent)
{
    setMinimumHeight(tw(kMinimumHeightTwips));
    setText(QStringLiteral("Text1"));
    setAutoFillBackground(true);
    applyBackground(backColor_);
    setForeColor(foreColor_);
}

void UsrText::applyBackground(OleColor c)
{
    QPalette pal = palette();
    pal.setColor(QPalette::Base, oleToColor(c));
    setPalette(pal);
}

void UsrText::setBackColor(OleColor c)
{
    backColor_ = c;
    applyBackground(c);
}

void UsrText::setForeColor(OleColor c)
{
    foreColor_ = c;
    QPalette pal = palette();
    pal.setColor(QPalette::Text, oleToColor(c));
    setPalette(pal);
}

void UsrText::setAppearance(short a)
{
    // Both looks keep a border; only the stored value differs here.
    appearance_ = a;
}

short UsrText::Alignment() const
{
    const Qt::Alignment h = alignment() & Qt::AlignHorizontal_Mask;
    if (h & Qt::AlignRight) return 1;
    if (h & Qt::AlignHCenter) return 2;
    return 0;
}

void UsrText::setAlignmentProperty(short a)
{
    // Stored values are 0 for left, 1 for right and 2 for centre. Any other number is treated as
    // left, and text is always centred vertically.
    const Qt::Alignment h = a == 1 ? Qt::AlignRight : a == 2 ? Qt::AlignHCenter : Qt::AlignLeft;
    setAlignment(h | Qt::AlignVCenter);
}

QVariantMap UsrText::savedProperties() const
{
    QVariantMap m;
    if (backColor_ != kSysWindowBackground) m["BackColor"] = backColor_;
    if (foreColor_ != kSysWindowText) m["ForeColor"] = foreColor_;
    if (!isEnabled()) m["Enabled"] = false;
    // WA_SetFont is set only once a font has been set on this control, so an inherited font is not
    // saved.
    if (testAttribute(Qt::WA_SetFont)) m["Font"] = font();
    if (appearance_ != 1) m["Appearance"] = appearance_;
    if (Alignment() != 0) m["Alignment"] = Alignment();
    if (text() != QLatin1String("Text1")) m["Text"] = text();
    if (isStyle_ != kDefaultStyle) m["isStyle"] = isStyle_;
    if (focusColor_ != kDefaultFocusColor) m["isColorGetFocus"] = focusColor_;
    if (!changeColor_) m["isChangeColorGetFocus"] = false;
    return m;
}

void UsrText::loadProperties(const QVariantMap& saved)
{
    setBackColor(saved.value("BackColor", kSysWindowBackground).toUInt());
    setForeColor(saved.value("ForeColor", kSysWindowText).toUInt());
    setEnabled(saved.value("Enabled", true).toBool());
    if (saved.contains("Font")) setFont(saved.value("Font").value<QFont>());
    else setFont(QFont());   // an unset font follows the hosting form's
    // setFont sets WA_SetFont even for the default font, so the flag is reset here from whether a
    // font was saved. Without this, the next savedProperties would store a font.
    setAttribute(Qt::WA_SetFont, saved.contains("Font"));
    setAppearance(short(saved.value("Appearance", 1).toInt()));
    setAlignmentProperty(short(saved.value("Alignment", 0).toInt()));
    setText(saved.value("Text", QStringLiteral("Text1")).toString());
    isStyle_ = saved.value("isStyle", kDefaultStyle).toInt();
    focusColor_ = saved.value("isColorGetFocus", kDefaultFocusColor).toUInt();
    changeColor_ = saved.value("isChangeColorGetFocus", true).toBool();
}

void UsrText::focusInEvent(QFocusEvent* e)
{
    QLineEdit::focusInEvent(e);
    if (changeColor_) setBackColor(focusColor_);
    // The line edit selects on Tab by itself; other styles must not.
    if (isStyle_ == 2 || isStyle_ == 1) selectAll();
    else deselect();
}

void UsrText::focusOutEvent(QFocusEvent* e)
{
    if (changeColor_) setBackColor(kSysWindowBackground);
    QLineEdit::focusOutEvent(e);
}

void UsrText::queueTab()
{
    // Like a Tab typed after this handler: it goes to whatever has the focus by then.
    QTimer::singleShot(0, qApp, [] {
        QWidget* target = QApplication::focusWidget();
        if (!target) return;
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier, QStringLiteral("\t"));
        QApplication::sendEvent(target, &press);
        // The release goes to whichever widget holds the focus after the Tab, usually the next
        // field.
        if (QWidget* now = QApplication::focusWidget()) {
            QKeyEvent release(QEvent::KeyRelease, Qt::Key_Tab, Qt::NoModifier, QStringLiteral("\t"));
            QApplication::sendEvent(now, &release);
        }
    });
}

void UsrText::keyPressEvent(QKeyEvent* e)
{
    short keyCode = virtualKey(e);
    short shift = shiftMask(e->modifiers());
    emit KeyDown(keyCode, shift);

    const int ch = typedCharacter(e);
    // Keys that type nothing, such as arrows or F-keys, skip KeyPress and go straight to the line
    // edit.
    if (ch < 0) {
        QLineEdit::keyPressEvent(e);
        return;
    }
    // In styles 0 and 2 the Tab is queued before KeyPress runs, so the focus still moves even if
    // the host then swallows Enter.
    if (ch == 13 && (isStyle_ == 2 || isStyle_ == 0)) queueTab();
    if (ch == 13) emit EnterClick();
    short keyAscii = short(ch);
    emit KeyPress(keyAscii);
    // The value is read as unsigned, so a host value of -1 becomes 65535 rather than a negative
    // code.
    const int after = ushort(keyAscii);
    if (after == 0) {
        e->accept();
        return;
    }
    if (after == ch) {
        QLineEdit::keyPressEvent(e);
        return;
    }
    // The host typed another character instead.
    const int key = after == 13 ? Qt::Key_Return : after == 8 ? Qt::Key_Backspace : Qt::Key_unknown;
    QKeyEvent replaced(QEvent::KeyPress, key, e->modifiers() & ~(Qt::ControlModifier | Qt::AltModifier),
                       QString(QChar(char16_t(after))));
    QLineEdit::keyPressEvent(&replaced);
    e->setAccepted(replaced.isAccepted());
}

void UsrText::keyReleaseEvent(QKeyEvent* e)
{
    short keyCode = virtualKey(e);
    short shift = shiftMask(e->modifiers());
    emit KeyUp(keyCode, shift);
    QLineEdit::keyReleaseEvent(e);
}

void UsrText::inputMethodEvent(QInputMethodEvent* e)
{
    // Characters committed by an input method are typed characters too.
    const QString commit = e->commitString();
    if (commit.isEmpty()) {
        QLineEdit::inputMethodEvent(e);
        return;
    }
    QString kept;
    for (QChar c : commit) {
        short keyAscii = short(c.unicode());
        emit KeyPress(keyAscii);
        // A character the host sets to 0 is dropped: a commit of "你好" with 好 zeroed leaves "你".
        if (keyAscii != 0) kept += QChar(char16_t(ushort(keyAscii)));
    }
    if (kept == commit) {
        QLineEdit::inputMethodEvent(e);
        return;
    }
    QInputMethodEvent changed(e->preeditString(), e->attributes());
    // The preedit text, attributes and replacement range carry over, so only the committed
    // characters change.
    changed.setCommitString(kept, e->replacementStart(), e->replacementLength());
    QLineEdit::inputMethodEvent(&changed);
}

void UsrText::raiseMouse(void (UsrText::*signal)(short&, short&, float&, float&), QMouseEvent* e)
{
    // A move reports every held button; a press or release reports only the button that changed,
    // as 1 for left, 2 for right and 4 for middle.
    short button = buttonMask(e->type() == QEvent::MouseMove ? e->buttons() : Qt::MouseButtons(e->button()));
    short shift = shiftMask(e->modifiers());
    // Positions are scaled by 15, so a click 10 pixels from the left edge reports X = 150.
    float x = float(e->position().x() * 15.0);
    float y = float(e->position().y() * 15.0);
    emit(this->*signal)(button, shift, x, y);
}

void UsrText::mousePressEvent(QMouseEvent* e)
{
    raiseMouse(&UsrText::MouseDown, e);
    QLineEdit::mousePressEvent(e);
}

void UsrText::mouseMoveEvent(QMouseEvent* e)
{
    raiseMouse(&UsrText::MouseMove, e);
    QLineEdit::mouseMoveEvent(e);
}

void UsrText::mouseReleaseEvent(QMouseEvent* e)
{
    raiseMouse(&UsrText::MouseUp, e);
    QLineEdit::mouseReleaseEvent(e);
    // Click needs a left-button release inside the control, so dragging out before letting go
    // gives no Click.
    if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint())) emit Click();
}

void UsrText::mouseDoubleClickEvent(QMouseEvent* e)
{
    QLineEdit::mouseDoubleClickEvent(e);
    emit DblClick();
}

}  // namespace qv
