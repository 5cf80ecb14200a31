/*
 * The dialog lets the user pick a backup file, shows its write time, schema version and per-table
 * row counts, and only then enables 恢复. showBackup runs at construction, after 浏览 and whenever
 * editing of the path field finishes. It clears the grid and disables 恢复 first, so a file that
 * fails inspection leaves nothing to restore. cmdRestore_Click refuses while other windows are
 * open, inspects the file again and asks for confirmation. It then calls restoreDatabase with the
 * backup folder as the safety folder and accepts the dialog only on success.
 */
#include "screens/admin/restorescreen.h"
#include "core/appservices.h"
#include "core/db/currentdb.h"
#include "core/db/dberror.h"
#include "core/prompt.h"
#include "model/schema.h"
#include "services/backup.h"
#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>
#include "screens/admin/backupfilerow.h"

namespace qv {

RestoreScreen::RestoreScreen(QWidget* parent) : QDialog(parent)
{
    setObjectName("frmrestore");
    setWindowTitle("数据库恢复");
    auto* layout = new QVBoxLayout(this);
    addBackupFileRow(this, layout, "用备份文件中的数据替换当前数据库的全部数据。恢复前会先备份当前数据。", txtFile, cmdBrowse);
    lblInfo = new QLabel(this);
    lblInfo->setObjectName("lblInfo");
    lblInfo->setWordWrap(true);
    layout->addWidget(lblInfo);
    grdCounts = new QTableWidget(0, 2, this);
    grdCounts->setObjectName("grdCounts");
    grdCounts->setHorizontalHeaderLabels({"表", "行数"});
    grdCounts->verticalHeader()->hide();
    grdCounts->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grdCounts->setSelectionBehavior(QAbstractItemView::SelectRows);
    grdCounts->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    grdCounts->verticalHeader()->setDefaultSectionSize(22);
    // One 22-pixel row per schema table, plus one for the header, plus 8; for example 10 tables
    // gives 22 * 11 + 8 = 250 pixels.
    grdCounts->setMinimumHeight(22 * (int(schemaTables().size()) + 1) + 8);
    layout->addWidget(grdCounts);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    cmdRestore = new QPushButton("恢复", this);
    cmdRestore->setObjectName("cmdRestore");
    cmdCancel = new QPushButton("取消", this);
    cmdCancel->setObjectName("cmdCancel");
    // With 取消 as the default button, pressing Enter cancels instead of starting a restore.
    cmdCancel->setDefault(true);
    buttons->addWidget(cmdRestore);
    buttons->addWidget(cmdCancel);
    layout->addLayout(buttons);

    // The newest backup of the folder is the usual choice.
    const auto dated = datedBackups(backupFolder(CurrentDb().settings()));
    // The field shows native separators; showBackup and cmdRestore_Click convert them back before
    // reading the file.
    if (!dated.isEmpty()) txtFile->setText(QDir::toNativeSeparators(dated.first().first));
    // Runs even when no backup was found, so the label asks for a file instead of staying blank.
    showBackup();
    connect(txtFile, &QLineEdit::editingFinished, this, &RestoreScreen::showBackup);
    connect(cmdBrowse, &QPushButton::clicked, this, &RestoreScreen::cmdBrowse_Click);
    connect(cmdRestore, &QPushButton::clicked, this, &RestoreScreen::cmdRestore_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
}

void RestoreScreen::cmdBrowse_Click()
{
    // An empty field opens the dialog in the backup folder; otherwise it opens at the typed path.
    const QString start = txtFile->text().isEmpty() ? backupFolder(CurrentDb().settings()) : txtFile->text();
    const QString chosen =
        QFileDialog::getOpenFileName(this, "数据库恢复", start, "备份文件 (*.mdb);;所有文件 (*)");
    if (chosen.isEmpty()) return;
    txtFile->setText(QDir::toNativeSeparators(chosen));
    showBackup();
}

void RestoreScreen::showBackup()
{
    // Reset before any check, so every early return or exception leaves the grid empty and 恢复
    // disabled.
    grdCounts->setRowCount(0);
    cmdRestore->setEnabled(false);
    // Clears the red colour left by an earlier failed inspection.
    lblInfo->setStyleSheet(QString());
    const QString file = QDir::fromNativeSeparators(txtFile->text().trimmed());
    if (file.isEmpty()) {
        lblInfo->setText("请选择备份文件。");
        return;
    }
    try {
        // A file that cannot be read as a backup throws; describe turns the error into the red
        // label text.
        const BackupInfo info = inspectBackup(file);
        lblInfo->setText(QString("备份时间：%1　数据结构版本：%2")
                             .arg(info.written.toString("yyyy-MM-dd HH:mm:ss"))
                             .arg(info.schemaVersion));
        grdCounts->setRowCount(int(info.counts.size()));
        for (int r = 0; r < info.counts.size(); ++r) {
            grdCounts->setItem(r, 0, new QTableWidgetItem(info.counts[r].first));
            auto* n = new QTableWidgetItem(QString::number(info.counts[r].second));
            n->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            grdCounts->setItem(r, 1, n);
        }
        cmdRestore->setEnabled(true);
    } catch (const std::exception& e) {
        lblInfo->setStyleSheet("color: #c00000;");
        lblInfo->setText(describe(e));
    }
}

QStringList RestoreScreen::otherOpenScreens() const
{
    QStringList open;
    for (QWidget* w : QApplication::topLevelWidgets()) {
        // Skips this dialog, hidden windows and main windows, so only extra screens block the
        // restore.
        if (w == this || !w->isVisible() || qobject_cast<QMainWindow*>(w)) continue;
        const Qt::WindowType type = w->windowType();
        if (type != Qt::Window && type != Qt::Dialog) continue;   // menus, tooltips
        // Uses the window title, or the object name when the title is empty.
        open << (w->windowTitle().isEmpty() ? w->objectName() : w->windowTitle());
    }
    return open;
}

void RestoreScreen::cmdRestore_Click()
{
    const QString file = QDir::fromNativeSeparators(txtFile->text().trimmed());
    const QStringList open = otherOpenScreens();
    if (!open.isEmpty()) {
        // The names are joined with 、 so the user knows which windows to close.
        msgBoxDefaultTitle("请先关闭其他窗口（" + open.join("、") + "），再恢复数据库。", vbExclamation);
        return;
    }
    // Read again: the file may have changed since it was shown.
    try {
        // Only whether this throws matters; the result is discarded. On failure, showBackup
        // refreshes the display and disables 恢复.
        inspectBackup(file);
    } catch (const std::exception& e) {
        showBackup();
        msgBoxDefaultTitle(describe(e), vbExclamation);
        return;
    }
    // Any answer other than Yes leaves the data untouched.
    if (msgBoxDefaultTitle(kRestoreConfirm, vbYesNo | vbQuestion) != vbYes) return;
    RestoreResult result;
    try {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        RestoreOptions options;
        // The safety copy of the current data goes to the same backup folder that the file list is
        // read from.
        options.safetyFolder = backupFolder(CurrentDb().settings());
        options.screen = windowTitle();
        result = restoreDatabase(CurrentDb(), file, options);
        QApplication::restoreOverrideCursor();
    } catch (const std::exception& e) {
        // The wait cursor is restored on both the success path and the failure path.
        QApplication::restoreOverrideCursor();
        msgBoxDefaultTitle(restoreFailedMessage(describe(e)), vbCritical);
        return;
    }
    msgBoxDefaultTitle(restoreDoneMessage(result), vbInformation);
    // The dialog closes as accepted only after a successful restore; after a failure it stays
    // open.
    accept();
}

}  // namespace qv
