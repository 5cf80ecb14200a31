#pragma once
// 销售统计: the headline figures and four charts (contracts per month, per salesperson, per unit type,
// collections against the plan), each with the table behind it one click away.
#include "services/statistics.h"
#include <QWidget>
#include <optional>

class QChart;
class QChartView;
class QComboBox;
class QDateEdit;
class QLabel;
class QPushButton;
class QStackedWidget;
class QTabWidget;

namespace qv {

class FlexGrid;

class SalesStatisticsScreen : public QWidget {
    Q_OBJECT
public:
    explicit SalesStatisticsScreen(QWidget* parent = nullptr);

    QDateEdit* DTPicker1;     // from
    QDateEdit* DTPicker2;     // to
    QComboBox* combobuilding; // "全部" or a building number
    QPushButton* cmdstat;
    QPushButton* cmdprint;
    QPushButton* cmdexit;
    QLabel* lblheadline;
    QTabWidget* tabs;

    // One chart page: the chart, the table behind it, the toggle between them and the PNG button.
    struct Page {
        QChartView* view = nullptr;
        FlexGrid* table = nullptr;
        QStackedWidget* stack = nullptr;
        QPushButton* toggle = nullptr;
        QPushButton* savePicture = nullptr;
    };
    Page monthly, staff, types, collections;

    void runStatistics();                     // 统计
    const std::optional<SalesStatistics>& figures() const { return figures_; }
    // The chart of a page as a picture (what 保存图片 writes).
    QImage chartImage(const Page& page, QSize size = QSize(900, 560)) const;
    // The whole screen as one printable picture: criteria, headline and the four charts.
    QImage reportImage() const;

private:
    Page makePage(const QString& title, const char* name);
    void showMonthly(const SalesStatistics& s);
    void showStaff(const SalesStatistics& s);
    void showTypes(const SalesStatistics& s);
    void showCollections(const SalesStatistics& s);
    std::optional<SalesStatistics> figures_;
};

// Text of an amount for labels and tables: plain decimal with 2 places ("1360000.00").
QString amountText(Currency c);

}  // namespace qv
