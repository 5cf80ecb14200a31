#pragma once
// 楼盘登记: the saleable units (table 楼盘), each with its unit type and asking price.
#include "core/registrationscreen.h"

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;

namespace qv {

class UnitRegistration : public RegistrationScreen {
    Q_OBJECT
public:
    explicit UnitRegistration(QWidget* parent = nullptr);

    // The unit number rendered with the format "00000000": a number becomes a whole number with
    // leading zeros to eight digits; any other text is returned unchanged.
    static QString formatUnitNumber(const QString& text);

    void displaycombo();
    Recordset* unitTypeRecordset() const { return UnitTypeRecordset.get(); }

    FlexGrid* gridloupan;
    QLabel* Label1;
    QGroupBox* Frame1;
    QLineEdit* txtnum;
    QLineEdit* txtlouhao;
    QLineEdit* txtdanyuan;
    QLineEdit* txtlouceng;
    QLineEdit* txtfanghao;
    QLineEdit* txthuxingnum;
    QComboBox* Combo1;
    QLineEdit* txtprice;
    QLabel* Label11;

protected:
    void openOtherRecordsets() override;
    void fillLists() override;
    void afterMingxi() override;
    void closeOtherRecordsets() override;

private:
    void txtnumEnter();
    void txtpriceEnter();
    RecordsetPtr UnitTypeRecordset;
};

}  // namespace qv
