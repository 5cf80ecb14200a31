#pragma once
// 售楼合同登记: signing a sales contract with its payment plan, showing a stored contract,
// amending it and voiding it.
#include <QString>
#include <QWidget>

class QComboBox;
class QDateEdit;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace qv {

class FlexGrid;

class frmhetonglogin : public QWidget {
    Q_OBJECT
public:
    explicit frmhetonglogin(QWidget* parent = nullptr);

    // Shows the contract SelectedContract in all fields, labels and the plan grid; throws on failure.
    void displaymingxi();
    void setgrid();
    void setgridhead();
    void displaygrid();
    // Appends the entered plan rows (those above the grid's current row) for the number in Label22.
    // Runs inside the caller's write transaction.
    // Stores the plan rows of a new contract; returns their audit-trail lines.
    QStringList savegrid();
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
    // Number text for the contract's statements: the leading-number value of a text.
    static QVariant numberParam(const QString& text);
    QString nextContractNumber() const;
};

}  // namespace qv
