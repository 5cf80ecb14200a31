#pragma once
// 系统用户设置: the login users with their class; add, delete, change a password (services/users.h).
#include "core/db/recordset.h"
#include <QString>
#include <QWidget>
#include <optional>

class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QTreeWidget;

namespace qv {

class UsrText;

class UserAdministration : public QWidget {
    Q_OBJECT
public:
    explicit UserAdministration(QWidget* parent = nullptr);
    ~UserAdministration() override;

    // The help text shown beside the entry fields.
    static const QString kHelpText;
    // The name shown for a class number ("超级管理员", "管理员", "普通用户"); other numbers as digits.
    static QString className(const QVariant& level);

    QFrame* Frame1;
    QLabel* lbl[5];
    // Created in this order: the required-field check visits them so (second password first).
    QLineEdit* txtPws1[2];
    UsrText* UsrUserName;
    QComboBox* ComUserLevel;
    QPushButton* IsBAddUser;
    QPushButton* IsBDel;
    QPushButton* isBEditCode;
    QPushButton* IsBCancel;
    QLabel* lblLabel1;
    QTreeWidget* dg;

    Recordset* userRecordset() const { return UserRecordset.get(); }
    short classNumber() const { return classNumber_; }
    bool nameAccepted() const { return nameAccepted_; }
    // Open: the fields are checked as they are left; Closing: 取消 or closing the window was chosen,
    // and a check still pending from leaving a field does not run.
    enum class Mode { Open, Closing };
    Mode mode() const { return mode_; }
    bool isClosing() const { return mode_ == Mode::Closing; }

    void fillList();
    // The class field check: false (after its message) when the text is not a class name.
    bool checkClass();
    // The duplicate-name check: false (after its message) when the name is stored already.
    bool checkName();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void buildControls();
    void IsBAddUser_Click();
    void IsBDel_Click();
    void isBEditCode_Click();
    void IsBCancel_Click();
    // Reads the users again (after a change of this screen) and refills the list.
    void reloadUsers();
    // The user name of the selected list item; shows a message and returns nothing when none is.
    std::optional<QString> selectedName();

    RecordsetPtr UserRecordset;
    QString auditScreen_;      // the caption the trail names for an added user, as when the list was read
    short classNumber_ = 0;
    bool nameAccepted_ = false;
    Mode mode_ = Mode::Open;
};

}  // namespace qv
