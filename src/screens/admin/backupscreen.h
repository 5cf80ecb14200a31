#pragma once
// 数据库备份: a consistent copy of the database into a file the user names; and the automatic daily
// backup started at login.
#include <QDialog>

class QLineEdit;
class QPushButton;

namespace qv {

class BackupScreen : public QDialog {
    Q_OBJECT
public:
    explicit BackupScreen(QWidget* parent = nullptr);

    QLineEdit* txtFile;
    QPushButton* cmdBrowse;
    QPushButton* cmdBackup;
    QPushButton* cmdCancel;

    void cmdBackup_Click();

private:
    void cmdBrowse_Click();
};

// At a login: the day's automatic backup in the background; a failure is shown once.
void runDailyBackupAtLogin();

}  // namespace qv
