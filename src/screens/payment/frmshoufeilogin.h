#pragma once
// 收费登记: the fee receipt. The screen is the receipt itself: boxes and labels lie over the
// blanks of a printed receipt form. 保存 stores one row of 收费, 打印 prints the receipt.
#include <QWidget>
#include <array>
#include "core/db/recordset.h"
#include "model/values.h"

class QLabel;
class QLineEdit;
class QPushButton;

namespace qv {

class ReceiptPanel;

class frmshoufeilogin : public QWidget {
    Q_OBJECT
public:
    explicit frmshoufeilogin(QWidget* parent = nullptr);
    ~frmshoufeilogin() override;

    // The amount in Chinese capital numerals; throws when its value in fen is out of range.
    QString ChineseFormat(Currency amount) const;

    // The printed receipt form, 569 x 314 pixels.
    static QImage receiptBackground();

    ReceiptPanel* Picture1;
    std::array<QLineEdit*, 8> txtmoney{};
    QLabel* Label1;
    QLabel* Label2;
    QLabel* Label3;
    QLabel* Label4;
    QLabel* Label6;
    QLineEdit* txtskr;
    QLineEdit* txtjkr;
    QPushButton* cmdsave;
    QPushButton* cmdprint;
    QPushButton* cmdexit;

protected:
    void closeEvent(QCloseEvent* e) override;
    void showEvent(QShowEvent* e) override;

private:
    void load();
    // One past the highest receipt number stored, in the receipt's six-digit form.
    QString nextFreeNumber() const;
    void cmdsave_Click();
    void cmdprint_Click();
    void cmdexit_Click();

    RecordsetPtr ScreenRecordset;
    bool centred_ = false;
    qint64 savedNumber_ = -1;   // the receipt this screen saved last (a second 保存 of it is refused)
};

}  // namespace qv
