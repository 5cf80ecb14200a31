#pragma once
// 收款情况查询: the recorded collections, all of them or by receipt number, unit, payer or a range of
// collection dates; a clicked collection shows the payment plan of its contract below the list.
#include <QDialog>
#include <QImage>
#include <QVector>
#include <memory>

class QDateEdit;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace qv {

class FlexGrid;
class QueryScreen;

class CollectionQuery : public QDialog {
    Q_OBJECT
public:
    explicit CollectionQuery(QWidget* parent = nullptr);
    ~CollectionQuery() override;

    // The list as printed: a title, the header row and the rows, a page image for every rowsPerPage rows.
    static QVector<QImage> listPages(const FlexGrid& grid, const QString& title, int rowsPerPage = 45);

    QGroupBox* Frame1;
    QRadioButton* Option1;
    QLineEdit* txtnum;
    QRadioButton* Option2;
    QLineEdit* txtloupannum;
    QRadioButton* Option3;
    QLineEdit* txtjkr;
    QRadioButton* Option4;
    QDateEdit* DTPicker1;
    QLabel* Label1;
    QDateEdit* DTPicker2;
    QPushButton* cmdfind;
    QPushButton* cmdprint;
    QPushButton* cmdexit;
    FlexGrid* MSHFlexGrid1;
    QLabel* Label2;
    FlexGrid* MSHFlexGrid2;

private:
    void MSHFlexGrid1_Click();
    void cmdprint_Click();
    void setgrid2(int rows);
    void displaymingxi();

    std::unique_ptr<QueryScreen> query_;
    int SelectedRow = 0;
    QString SelectedContract;
};

}  // namespace qv
