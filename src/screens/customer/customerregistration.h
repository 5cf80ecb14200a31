/*
 * Declares the customer registration screen, a RegistrationScreen whose public widget pointers are
 * set by its constructor and whose fillLists override supplies the sex list.
 */
#pragma once
// 客户资料登记: the buyers (table 客户资料), keyed by identity-card number.
#include "core/registrationscreen.h"

class QComboBox;
class QDateEdit;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;

namespace qv {

class CustomerRegistration : public RegistrationScreen {
    Q_OBJECT
public:
    explicit CustomerRegistration(QWidget* parent = nullptr);

    FlexGrid* gridkehu;
    QGroupBox* Frame1;
    QLineEdit* txtID;
    QDateEdit* DTPicker1;
    QLineEdit* txtname;
    QLineEdit* txtemail;
    QComboBox* Combo1;
    QLineEdit* txtcard;
    QLineEdit* txtadd;
    QLineEdit* txtcell;
    QLineEdit* txttel;
    QLineEdit* txtyoubian;
    QLineEdit* txtduty;
    QPlainTextEdit* txtbeizhu;

protected:
    // Overrides the base hook to fill Combo1 with the sex choices.
    void fillLists() override;
};

}  // namespace qv
