#pragma once
// 数据库恢复: replaces every table with a backup's rows, after showing what the backup holds, asking,
// and making a safety backup of the current data.
#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;

namespace qv {

class RestoreScreen : public QDialog {
    Q_OBJECT
public:
    explicit RestoreScreen(QWidget* parent = nullptr);

    QLineEdit* txtFile;
    QPushButton* cmdBrowse;
    QLabel* lblInfo;           // the backup's date and version, or why the file cannot be restored
    QTableWidget* grdCounts;   // the backup's tables and row counts
    QPushButton* cmdRestore;
    QPushButton* cmdCancel;

    // Reads the named file and shows what it holds; enables 恢复 only for a backup of this program.
    void showBackup();
    void cmdRestore_Click();
    // The windows of this program open besides the main window and this one.
    QStringList otherOpenScreens() const;

private:
    void cmdBrowse_Click();
};

}  // namespace qv
