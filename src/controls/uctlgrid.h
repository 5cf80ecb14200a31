#pragma once
// The find/filter grid: shows the rows of one query and lets the user find, narrow by
// successive filters (optionally within one date range), sort, and return to the full set.
//
// Filters re-query the engine: each one wraps the rows shown so far in a derived table with one
// more condition. The field of a condition must be one of the query's own fields and is quoted
// as an identifier; the value always travels as a bound parameter.
#include <QAbstractTableModel>
#include <QDate>
#include <QVariantList>
#include <QWidget>
#include <optional>
#include "core/db/recordset.h"

class QAction;
class QComboBox;
class QDateEdit;
class QLabel;
class QMenu;
class QPushButton;
class QRadioButton;
class QTableView;

namespace qv {

class GridListActions;

// A read-only table model over a recordset; the view's current row is the recordset's current row.
class RecordsetModel : public QAbstractTableModel {
    Q_OBJECT
public:
    using QAbstractTableModel::QAbstractTableModel;
    void setRecordset(Recordset* rs);
    Recordset* recordset() const { return rs_; }
    void reload();
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    Recordset* rs_ = nullptr;
};

class uctlGrid : public QWidget {
    Q_OBJECT
    Q_PROPERTY(QString DataSource READ DataSource WRITE setDataSource)
    Q_PROPERTY(bool Enabled READ isEnabled WRITE setEnabled)
    Q_PROPERTY(QString IsDate READ IsDate WRITE setIsDate)

public:
    static constexpr const char* kDefaultDataSource = "Select * From tblCity";
    static constexpr const char* kCountPrefix = "当前显示的记录数为:";
    static constexpr const char* kNoField = "没有指定筛选的字段,无法继续!";
    static constexpr const char* kFindLast = "查找到最后了,没有匹配记录";
    static constexpr const char* kFindFirst = "查找到最前了,没有匹配记录";

    explicit uctlGrid(QWidget* parent = nullptr);
    ~uctlGrid() override;

    QString DataSource() const { return dataSource_; }
    void setDataSource(const QString& sql);     // stores it and reloads the grid
    QString IsDate() const { return isDate_; }
    void setIsDate(const QString& field) { isDate_ = field; }
    void Refresh() {}                             // kept for hosts that call it; nothing to do

    // The recordset the grid shows (nullptr before the first load).
    Recordset* recordset() const { return rs_.get(); }
    // The query of the rows now shown after filtering, with its parameters; empty without a filter.
    QString accumulatedQuery() const;
    QVariantList accumulatedParams() const;

    // The parts, named as the form names them.
    QLabel* lbl[5] = {};
    QComboBox* Combo1 = nullptr;
    QComboBox* UsrText1 = nullptr;
    QComboBox* UsrText2 = nullptr;
    QDateEdit* dpkStart = nullptr;
    QDateEdit* dpkEnd = nullptr;
    QRadioButton* Opt[2] = {};
    QLabel* lblCount = nullptr;
    QPushButton* isButton5 = nullptr;   // 向前查找
    QPushButton* IsButton1 = nullptr;   // 向后查找
    QPushButton* IsBUP = nullptr;
    QPushButton* IsBDown = nullptr;
    QPushButton* IsButton2 = nullptr;   // 筛选
    QPushButton* IsButton3 = nullptr;   // 返回
    QTableView* dg = nullptr;
    QMenu* mnu_ = nullptr;
    QAction* mnu_Find = nullptr;
    QAction* mnu_Filter = nullptr;
    QAction* mnu_NotFiter = nullptr;
    QAction* mnu_up = nullptr;
    QAction* mnu_Down = nullptr;
    QAction* mnu_Refresh = nullptr;
    GridListActions* listActions_ = nullptr;   // export, copy, print (after a separator)

    QSize sizeHint() const override;

public slots:
    void findForward() { find(Recordset::adSearchForward); }
    void findBackward() { find(Recordset::adSearchBackward); }
    void filterInclude() { filter(true, false); }
    void filterExclude() { filter(false, false); }
    void sortAscending() { sortBy(false); }
    void sortDescending() { sortBy(true); }
    void backToAll();                 // "返回"
    void forgetFilters();             // a click on either date option
    void gridClick();                 // a click on a grid cell
    void showContextMenu(const QPoint& pos);

protected:
    void showEvent(QShowEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;

private:
    struct Condition {
        QString alias;
        QString sql;
        QVariantList params;
    };
    void load(const QString& sql, const QVariantList& params, bool refillFields);
    void bind(RecordsetPtr rs);
    void find(Recordset::SearchDirection direction);
    void filter(bool include, bool fromEnter);
    void sortBy(bool descending);
    void followRecordset();
    QString chosenField() const;      // the list entry Combo1 names, empty when none
    static void addHistory(QComboBox* box);
    static QString buildQuery(const QString& base, const QList<Condition>& conditions,
                              const std::optional<Condition>& range, QVariantList* params);

    QString dataSource_ = kDefaultDataSource;
    QString isDate_ = "Date";
    RecordsetPtr rs_;
    RecordsetModel model_;
    bool loaded_ = false;
    // The accumulated query: the base it started from, the conditions in order, and the one
    // date range in force. Kept apart so that a new range replaces the last one exactly.
    bool filtered_ = false;
    QString accBase_;
    QList<Condition> conditions_;
    std::optional<Condition> range_;
};

}  // namespace qv
