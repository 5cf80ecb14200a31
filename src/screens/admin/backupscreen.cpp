/*
 * Runs the manual database backup dialog and the automatic daily backup started at login. The
 * dialog proposes a file in the configured backup folder, named from the current time, and lets
 * the user browse for another .mdb. Before calling backupDatabase it checks the name, rejects a
 * folder and asks before replacing an existing file, then reports success or failure in a message
 * box. runDailyBackupAtLogin passes startDailyBackup a reporter that shows a failure only when
 * dailyFailureToShow allows it.
 */
#include "screens/admin/backupscreen.h"
#include "core/appservices.h"
#include "core/db/currentdb.h"
#include "core/db/dberror.h"
#include "core/prompt.h"
#include "services/backup.h"
#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include "screens/admin/backupfilerow.h"

namespace qv {

BackupScreen::BackupScreen(QWidget* parent) : QDialog(parent)
{
    setObjectName("frmbackup");
    setWindowTitle("数据库备份");
    auto* layout = new QVBoxLayout(this);
    addBackupFileRow(this, layout, "备份当前数据库的全部数据。备份时其他工作站可以继续工作。", txtFile, cmdBrowse);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    cmdBackup = new QPushButton("备份", this);
    cmdBackup->setObjectName("cmdBackup");
    cmdBackup->setDefault(true);
    cmdCancel = new QPushButton("取消", this);
    cmdCancel->setObjectName("cmdCancel");
    buttons->addWidget(cmdBackup);
    buttons->addWidget(cmdCancel);
    layout->addLayout(buttons);

    // The proposed path is the backup folder joined to defaultBackupName for the current time,
    // shown with native separators.
    txtFile->setText(QDir::toNativeSeparators(backupFolder(CurrentDb().settings()) +
                                              defaultBackupName(QDateTime::currentDateTime())));
    connect(cmdBrowse, &QPushButton::clicked, this, &BackupScreen::cmdBrowse_Click);
    connect(cmdBackup, &QPushButton::clicked, this, &BackupScreen::cmdBackup_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
}

void BackupScreen::cmdBrowse_Click()
{
    // The dialog starts at the current text; Cancel returns an empty name, which leaves the box
    // unchanged.
    const QString chosen = QFileDialog::getSaveFileName(this, "数据库备份", txtFile->text(), "备份文件 (*.mdb)");
    if (!chosen.isEmpty()) txtFile->setText(QDir::toNativeSeparators(chosen));
}

void BackupScreen::cmdBackup_Click()
{
    // Converted back from native separators before the checks and the backup call, which all use
    // this form.
    const QString file = QDir::fromNativeSeparators(txtFile->text().trimmed());
    if (file.isEmpty()) {
        msgBoxDefaultTitle("请输入备份文件名！", vbExclamation);
        txtFile->setFocus();
        return;
    }
    // A folder is rejected before any overwrite question.
    if (QFileInfo(file).isDir()) {
        msgBoxDefaultTitle(backupFailedMessage(QDir::toNativeSeparators(file) + " 是一个文件夹。"), vbCritical);
        return;
    }
    // Only an explicit Yes lets an existing file be replaced; any other answer stops here.
    if (QFileInfo::exists(file) &&
        msgBoxDefaultTitle("文件 " + QDir::toNativeSeparators(file) + " 已存在，要替换它吗？", vbYesNo | vbQuestion) != vbYes)
        return;
    BackupResult result;
    try {
        // The wait cursor is restored on both the success and the exception path.
        QApplication::setOverrideCursor(Qt::WaitCursor);
        result = backupDatabase(CurrentDb().settings(), file);
        QApplication::restoreOverrideCursor();
    } catch (const std::exception& e) {
        QApplication::restoreOverrideCursor();
        msgBoxDefaultTitle(backupFailedMessage(describe(e)), vbCritical);
        return;
    }
    // Reached only after a successful backup; accept then closes the dialog as accepted.
    msgBoxDefaultTitle(backupDoneMessage(result), vbInformation);
    accept();
}

void runDailyBackupAtLogin()
{
    // Without a current database there is nothing to back up and nothing is shown.
    if (!CurrentDbExists()) return;
    // Failures reported by startDailyBackup and exceptions thrown while starting it both go
    // through here, so dailyFailureToShow alone decides whether the user sees them.
    auto report = [](const QString& failure) {
        if (dailyFailureToShow(failure)) msgBoxDefaultTitle("每日自动备份：" + failure, vbExclamation);
    };
    try {
        startDailyBackup(CurrentDb().settings(), QDateTime::currentDateTime(), report);
    } catch (const std::exception& e) {
        report(backupFailedMessage(describe(e)));
    }
}

}  // namespace qv
