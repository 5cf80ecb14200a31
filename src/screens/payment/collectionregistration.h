#pragma once
// 收款管理: the sales receipt for money received towards a unit. Like the fee receipt it is a
// printed form with boxes over its blanks; it also records the collection in 收款登记, which the
// contract query and the collection query read (services/collections.h).
#include <QWidget>
#include <optional>
#include "model/values.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace qv {

class ReceiptPanel;

class CollectionRegistration : public QWidget {
    Q_OBJECT
public:
    explicit CollectionRegistration(QWidget* parent = nullptr);
    ~CollectionRegistration() override;

    // The printed receipt form, 571 x 288 pixels.
    static QImage receiptBackground();
    // The manners of payment offered by Combo2.
    static QStringList paymentManners();

    QLabel* Label1;
    QComboBox* Combo1;
    ReceiptPanel* Picture1;
    QLineEdit* txtloupannum;
    QLabel* Label2;
    QLabel* Label3;
    QLabel* Label4;
    QLabel* Label5;
    QComboBox* Combo2;
    QLineEdit* txtprice;
    QLabel* Label6;
    QLabel* Label7;
    QLineEdit* txtskr;
    QLineEdit* txtjkr;
    QPushButton* cmdsave;
    QPushButton* cmddel;
    QPushButton* cdmprint;
    QPushButton* cmdexit;

    // The stored collection shown on the receipt; empty while a new one is being filled in.
    const QString& shownCollection() const { return shown_; }
    // Filling: a new receipt is being filled in (保存 records it); Shown: a stored collection is
    // shown (删除 removes it, 保存 is refused: the money would count twice).
    enum class Mode { Filling, Shown };
    Mode mode() const { return mode_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void load();
    void cmdsave_Click();
    void cmddel_Click();
    void cdmprint_Click();
    void cmdexit_Click();
    void Combo1_Chosen(const QString& number);
    void Combo1_TextChanged(const QString& text);
    void showCollection(const QString& number);
    void blankReceipt();
    void showDate(const QDate& d);
    void showAmount(Currency amount);

    Mode mode_ = Mode::Filling;
    QString shown_;             // the number of the collection shown, in Mode::Shown
};

}  // namespace qv
