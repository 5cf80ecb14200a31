#pragma once
// 数据导入: unit types, units or customers from an .xlsx or .csv file, with a preview of every row's
// outcome before anything is written.
#include "services/dataimport.h"
#include <QWidget>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;

namespace qv {

class DataImportScreen : public QWidget {
    Q_OBJECT
public:
    explicit DataImportScreen(QWidget* parent = nullptr);

    QLineEdit* txtfile;
    QPushButton* cmdbrowse;
    QComboBox* combotable;
    QComboBox* combosheet;
    QCheckBox* chkupdate;
    QTableWidget* gridpreview;
    QTableWidget* gridmapping;
    QTableWidget* gridresult;
    QLabel* lblsummary;
    QPushButton* cmdcheck;
    QPushButton* cmdimport;
    QPushButton* cmdreport;
    QPushButton* cmdexit;

    // The file chosen (also typed into the box): reads its sheets, first rows and the automatic mapping.
    void loadFile();
    void checkRows();      // 检查: the outcome of every row, nothing written
    void importRows();     // 导入: writes the accepted rows in one transaction
    void saveReport();

private:
    ImportTarget target() const;
    void fillMapping();
    ImportOptions options() const;
    QStringList header_;
    std::optional<ImportPlan> plan_;
};

}  // namespace qv
