#pragma once
// 操作日志: the audit trail, for super administrators. Criteria on top (a range of days, and
// optionally a user, a table and a row key; a blank criterion does not restrict), the records in
// the grid, newest last. The screen opens on today's records.
#include <QDialog>
#include <memory>

class QComboBox;
class QDateEdit;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace qv {

class FlexGrid;
class QueryScreen;

class AuditLogQuery : public QDialog {
    Q_OBJECT
public:
    explicit AuditLogQuery(QWidget* parent = nullptr);
    ~AuditLogQuery() override;

    QGroupBox* Frame1;
    QDateEdit* DTPicker1;     // first day
    QDateEdit* DTPicker2;     // last day
    QComboBox* combouser;     // editable; blank: every user
    QComboBox* combotable;    // blank: every table
    QLineEdit* txtkey;        // blank: every row
    QPushButton* cmdfind;     // 查询
    QPushButton* cmdexit;     // 退出
    FlexGrid* MSHFlexGrid1;

    // Lists the records matching the criteria (查询).
    void find();

private:
    void fillCombos();
    std::unique_ptr<QueryScreen> query_;
};

}  // namespace qv
