#pragma once
// The login window: checks a user name and password against tblUser, allows ten failures in
// a row, sets the session values and opens the main window.
#include <QWidget>

class QLabel;
class QLineEdit;
class QPushButton;

namespace qv {

class UsrText;

class LoginWindow : public QWidget {
    Q_OBJECT
public:
    static constexpr int kMaxAttempts = 10;
    // Shown when another program holds the database during the login (with 重试 and 取消).
    static const QString kLoginBusyText;

    explicit LoginWindow(QWidget* parent = nullptr);

    QLabel* imgKey;
    QLabel* lblUser[2];
    UsrText* txtUser;
    QLineEdit* txtPws;
    QPushButton* IsBOK;
    QPushButton* IsBCancel;

    int failedAttempts() const { return failures_; }

public slots:
    void IsBOK_Click();
    void IsBCancel_Click();

protected:
    void showEvent(QShowEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    void placeOnScreen();
    int failures_ = 0;
    bool activated_ = false;
};

}  // namespace qv
