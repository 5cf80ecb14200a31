#pragma once
// 户型登记: the catalogue of unit types (table 户型).
#include "core/registrationscreen.h"

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;

namespace qv {

class UnitTypeRegistration : public RegistrationScreen {
    Q_OBJECT
public:
    explicit UnitTypeRegistration(QWidget* parent = nullptr);

    // The picture file of a unit type: the folder "ico" under the program folder.
    static QString pictureFile(const QString& pictureName);

    FlexGrid* gridhuxing;
    QGroupBox* Frame1;
    QLineEdit* txthuxingnum;
    QLineEdit* txtjianzhumianji;
    QLineEdit* txttaomianji;
    QLineEdit* txtfangxing;
    QComboBox* Combo1;
    QPlainTextEdit* txtjianjie;
    QLabel* Image1;
    QLabel* LabelImage;

protected:
    void fillLists() override;
    void afterMingxi() override;
};

}  // namespace qv
