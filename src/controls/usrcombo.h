#pragma once
// The data combo: an editable combo box whose list is the second column of a query. Enter moves
// on to the next field; leaving it with a text that is not part of the list is refused.
#include <QWidget>

class QComboBox;

namespace qv {

class usrCombo : public QWidget {
    Q_OBJECT
    Q_PROPERTY(bool Enabled READ Enabled WRITE setEnabledProperty)
    Q_PROPERTY(QString DataSource READ DataSource WRITE setDataSource)
    Q_PROPERTY(QString Text READ Text WRITE setText)

public:
    static constexpr const char* kDefaultDataSource = "Select * from tblCity";
    static constexpr const char* kNotInList = "输入数据不正确,请确认!";

    explicit usrCombo(QWidget* parent = nullptr);

    bool Enabled() const;
    void setEnabledProperty(bool on);
    QString DataSource() const { return dataSource_; }
    void setDataSource(const QString& sql) { dataSource_ = sql; }   // read at the next showing
    QString Text() const;
    void setText(const QString& text);

    // Fills the list from the query (what showing the control does once a user is logged in).
    void loadList();
    // The check made when the focus leaves: true when the text is accepted.
    bool checkText();

    QComboBox* Combo1 = nullptr;

    QSize sizeHint() const override;

signals:
    // Forwarded from the inner combo box. Key codes as the keyboard reports them (Enter 13,
    // letters upper case); shift: 1 Shift, 2 Ctrl, 4 Alt. A host that sets keyAscii to 0
    // swallows the key.
    void Click();
    void DblClick();
    void KeyDown(int& keyCode, int& shift);
    void KeyPress(int& keyAscii);
    void KeyUp(int keyCode, int shift);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;

private:
    QString dataSource_ = kDefaultDataSource;
    bool checking_ = false;
};

}  // namespace qv
