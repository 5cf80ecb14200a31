#pragma once
// 收费登记: the fee receipt. The screen is the receipt itself: boxes and labels lie over the
// blanks of a printed receipt form. 保存 stores one row of 收费 (services/feereceipts.h), 打印 prints
// the receipt.
#include <QWidget>
#include <array>

class QLabel;
class QLineEdit;
class QPushButton;

namespace qv {

class ReceiptPanel;

class FeeRegistration : public QWidget {
    Q_OBJECT
public:
    explicit FeeRegistration(QWidget* parent = nullptr);
    ~FeeRegistration() override;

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

    // Unavailable: the receipts could not be read on opening, nothing can be saved; Filling: the
    // receipt shown is not stored yet; Saved: this screen stored the receipt shown (a second 保存 of
    // it is refused).
    enum class Mode { Unavailable, Filling, Saved };
    Mode mode() const { return mode_; }

protected:
    void showEvent(QShowEvent* e) override;

private:
    void load();
    void cmdsave_Click();
    void cmdprint_Click();
    void cmdexit_Click();

    Mode mode_ = Mode::Unavailable;
    QString auditScreen_;       // the caption the audit trail names, as on opening
    bool centred_ = false;
};

}  // namespace qv
