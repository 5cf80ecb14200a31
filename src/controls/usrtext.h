#pragma once
// The data-entry text box: a line edit that colours itself while it has the focus, can select
// its text on entry, can turn Enter into a move to the next field, and hands every typed
// character to the host first (a host that sets it to 0 swallows the key).
#include <QLineEdit>
#include <QVariantMap>

namespace qv {

// Colours as the forms store them: 0x00BBGGRR, or 0x80000000 + a system colour index.
using OleColor = quint32;
constexpr OleColor kSysWindowBackground = 0x80000005u;
constexpr OleColor kSysWindowText = 0x80000008u;
QColor oleToColor(OleColor c);

class UsrText : public QLineEdit {
    Q_OBJECT
    Q_PROPERTY(quint32 BackColor READ BackColor WRITE setBackColor)
    Q_PROPERTY(quint32 ForeColor READ ForeColor WRITE setForeColor)
    Q_PROPERTY(bool Enabled READ Enabled WRITE setEnabledProperty)
    Q_PROPERTY(QFont Font READ font WRITE setFont)
    Q_PROPERTY(short Appearance READ Appearance WRITE setAppearance)
    Q_PROPERTY(short Alignment READ Alignment WRITE setAlignmentProperty)
    Q_PROPERTY(QString Text READ text WRITE setText)
    Q_PROPERTY(int isStyle READ isStyle WRITE setIsStyle)
    Q_PROPERTY(quint32 isColorGetFocus READ isColorGetFocus WRITE setIsColorGetFocus)
    Q_PROPERTY(bool isChangeColorGetFocus READ isChangeColorGetFocus WRITE setIsChangeColorGetFocus)

public:
    static constexpr int kDefaultStyle = 2;
    static constexpr OleColor kDefaultFocusColor = 14608364u;   // light beige
    static constexpr int kMinimumHeightTwips = 300;

    explicit UsrText(QWidget* parent = nullptr);

    OleColor BackColor() const { return backColor_; }
    void setBackColor(OleColor c);
    OleColor ForeColor() const { return foreColor_; }
    void setForeColor(OleColor c);
    bool Enabled() const { return isEnabled(); }
    void setEnabledProperty(bool on) { setEnabled(on); }
    short Appearance() const { return appearance_; }
    void setAppearance(short a);
    short Alignment() const;
    void setAlignmentProperty(short a);
    int isStyle() const { return isStyle_; }
    void setIsStyle(int s) { isStyle_ = s; }
    OleColor isColorGetFocus() const { return focusColor_; }
    void setIsColorGetFocus(OleColor c) { focusColor_ = c; }
    bool isChangeColorGetFocus() const { return changeColor_; }
    void setIsChangeColorGetFocus(bool on) { changeColor_ = on; }

    // The settings a form keeps for this control: only those that differ from their defaults,
    // under the property names. Loading takes the default for every missing one.
    QVariantMap savedProperties() const;
    void loadProperties(const QVariantMap& saved);

signals:
    void Click();
    void DblClick();
    void KeyDown(short& KeyCode, short& Shift);
    void KeyPress(short& KeyAscii);
    void KeyUp(short& KeyCode, short& Shift);
    void MouseDown(short& Button, short& Shift, float& X, float& Y);
    void MouseMove(short& Button, short& Shift, float& X, float& Y);
    void MouseUp(short& Button, short& Shift, float& X, float& Y);
    void EnterClick();

protected:
    void focusInEvent(QFocusEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void keyReleaseEvent(QKeyEvent* e) override;
    void inputMethodEvent(QInputMethodEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;

private:
    void applyBackground(OleColor c);
    void queueTab();
    void raiseMouse(void (UsrText::*signal)(short&, short&, float&, float&), QMouseEvent* e);

    OleColor backColor_ = kSysWindowBackground;
    OleColor foreColor_ = kSysWindowText;
    short appearance_ = 1;
    int isStyle_ = kDefaultStyle;
    OleColor focusColor_ = kDefaultFocusColor;
    bool changeColor_ = true;
};

}  // namespace qv
