#pragma once
// 销售人员登记: the sales staff (table 售楼人员), keyed by staff number; the identity-card
// number is kept unique too and is locked together with the staff number.
#include "core/registrationscreen.h"

class QComboBox;
class QDateEdit;
class QGroupBox;
class QLineEdit;
class QPlainTextEdit;

namespace qv {

class SalespersonRegistration : public RegistrationScreen {
    Q_OBJECT
public:
    explicit SalespersonRegistration(QWidget* parent = nullptr);

    FlexGrid* MSHFlexGrid1;
    QGroupBox* Frame1;
    QLineEdit* txtnum;
    QLineEdit* txtID;
    QLineEdit* txtname;
    QComboBox* Combo1;
    QDateEdit* DTPicker1;
    QLineEdit* txttelnum;
    QLineEdit* txtcell;
    QLineEdit* txtemail;
    QPlainTextEdit* txtaddr;
    QLineEdit* txtzone;

protected:
    void fillLists() override;
};

}  // namespace qv
