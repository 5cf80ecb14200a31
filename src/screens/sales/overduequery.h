#pragma once
// 逾期款查询: the contracts with instalments past their date and not paid, longest overdue first;
// for a clicked contract its plan (overdue rows marked) beside its collections; payment reminders
// for the selected contracts. Only reads.
#include <QString>
#include <QWidget>
#include "services/overdue.h"

class QDateEdit;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;

namespace qv {

class FlexGrid;

class OverdueQuery : public QWidget {
    Q_OBJECT
public:
    explicit OverdueQuery(QWidget* parent = nullptr);

    QGroupBox* Frame1;
    QLabel* Label1; QDateEdit* DTPicker1;     // 截止日期
    QLabel* Label4; QLineEdit* txtlouhao;     // 楼号
    QLabel* Label5; QLineEdit* txtsaleman;    // 销售员 (number or name)
    QLabel* Label6; QSpinBox* txtdays;        // 至少逾期天数
    QPushButton* cmdfind;
    QPushButton* cmdprint;
    QPushButton* cmdexit;
    FlexGrid* gridyuqi;
    QLabel* Labelcount;
    QLabel* Labeltotal;
    QLabel* Labelinvalid;
    QLabel* Label2; FlexGrid* gridyuding;
    QLabel* Label3; FlexGrid* gridshiji;

    // The contracts listed, in grid order (grid row r shows listed()[r - 1]).
    const QVector<OverdueContract>& listed() const { return result_.contracts; }
    OverdueCriteria criteria() const;
    // The listed contracts whose grid rows are selected, in grid order.
    QVector<OverdueContract> selectedContracts() const;

private:
    void buildControls();
    void cmdfindClick();
    void gridyuqiClick();
    void cmdprintClick();
    void showResult();

    OverdueResult result_;
    QDate listedAsOf_;
};

}  // namespace qv
