#pragma once
// 售楼合同登记 (form `ContractRegistration`): signing a sales contract with its payment plan, showing a
// stored contract, amending it and voiding it. The work itself is done by services/contracts.h; this
// screen copies its fields into a draft and shows the outcome.
#include "services/contracts.h"
#include <QString>
#include <QVector>
#include <QWidget>

class QComboBox;
class QDateEdit;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace qv {

class FlexGrid;

class ContractRegistration : public QWidget {
    Q_OBJECT
public:
    // Browsing: nothing or a stored contract is shown (新合同 starts an entry). Entering: a new
    // contract is being entered under the number shown (签订合同 signs it); picking a stored contract
    // from the list meanwhile shows it but keeps the entry going.
    enum class Mode { Browsing, Entering };

    explicit ContractRegistration(QWidget* parent = nullptr);
    Mode mode() const { return mode_; }

    // Shows the contract SelectedContract in all fields, labels and the plan grid; throws on failure.
    void displaymingxi();
    // The plan grid in the shown-contract layout: date, amount and paid for each stored row.
    void setgrid(int planRows);
    void setgridhead();
    void displaygrid(const QVector<ContractRecord::PlanRow>& plan);
    void nextposition(int row, int col);

    QComboBox* combofind;
    QGroupBox* Frame1;
    QLabel* Label1; QLabel* Label22;
    QLabel* Label9; QLabel* Label25;
    QLabel* Label2; QDateEdit* DTPicker1;
    QLabel* Label10; QDateEdit* DTPicker2;
    QLabel* Label3; QComboBox* combolounum;
    QLabel* Label11; QLabel* Label26;
    QLabel* Label4; QComboBox* combobuyerid;
    QLabel* Label12; QLabel* Label27;
    QLabel* Label17; QLineEdit* txtcheweinum;
    QLabel* Label5; QComboBox* combosaleid;
    QLabel* Label13; QLabel* Label28;
    QLabel* Label18; QLineEdit* txtbasenum;
    QLabel* Label6; QLineEdit* txtprice;
    QLabel* Label14; QLineEdit* txtzhekou; QLabel* Label29;
    QLabel* Label19; QLineEdit* txtcashzhekou;
    QLabel* Label7; QLabel* Label23;
    QLabel* Label15; QLineEdit* txtcheweip;
    QLabel* Label20; QLineEdit* txtbasep;
    QLabel* Label8; QLabel* Label24;
    QLabel* Label16; QComboBox* combofukuan;
    QLabel* Label21; QLineEdit* txtbank;
    QLabel* Label30;
    QLabel* Label31;
    FlexGrid* gridhetong;
    QLineEdit* txtinput;
    QPushButton* cmdadd;
    QPushButton* cmdmodify;
    QPushButton* cmddel;
    QPushButton* cmdexit;

    QString SelectedContract;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildControls();
    void formLoad();
    void combofindClick(int index);
    void cmdaddClick();
    void newContract();
    void signContract();
    void cmdmodifyClick();
    void cmddelClick();
    void gridhetongClick();
    void txtinputChange(const QString& text);
    void txtinputEnter();
    void setMode(Mode mode);
    // The fields as the services take them; `signing`: the plan rows above the grid's current row
    // in the entry layout, else every plan row shown with its paid column.
    ContractDraft draft(bool signing) const;
    // Shows a refusal or failure of a contract operation as this screen always has.
    void showRefusal(const ContractResult& result);

    Mode mode_ = Mode::Browsing;
};

}  // namespace qv
