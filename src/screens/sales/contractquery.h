#pragma once
// 合同查询: contracts by number, unit, buyer or signing date, and for a clicked contract its
// payment plan beside the collections recorded for its unit.
#include <QString>
#include <QWidget>
#include "core/db/recordset.h"

class QDateEdit;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace qv {

class FlexGrid;

class ContractQuery : public QWidget {
    Q_OBJECT
public:
    explicit ContractQuery(QWidget* parent = nullptr);

    void setgrid1();
    void setgridhead();
    void displaygrid();
    void setgrid2();
    void displaymingxi();

    QGroupBox* Frame1;
    QRadioButton* Option1; QLineEdit* txtnum;
    QRadioButton* Option2; QLineEdit* txtloupannum;
    QRadioButton* Option3; QLineEdit* txtID;
    QRadioButton* Option4;
    QDateEdit* DTPicker1; QLabel* Label1; QDateEdit* DTPicker2;
    QPushButton* cmdfind;
    QPushButton* cmdexit;
    FlexGrid* gridhetong;
    QLabel* Label2; FlexGrid* gridyuding;
    QLabel* Label3; FlexGrid* gridshiji;

    QString SelectedContract;
    QString SelectedUnit;

private:
    void buildControls();
    void formLoad();
    void cmdfindClick();
    void gridhetongClick();

    RecordsetPtr ScreenRecordset;
    RecordsetPtr planRecordset;
    RecordsetPtr collectionRecordset;
};

}  // namespace qv
