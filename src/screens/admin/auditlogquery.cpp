/*
 * Builds the audit-log query dialog: a criteria frame with two date boxes, a user combo filled
 * from the logged users, a table combo filled from the schema's tables, and a key box, above a
 * grid driven by a QueryScreen. The constructor fills the combos and then runs find once, so the
 * window opens with results. find turns the criteria into one parameterized select over the audit
 * table: a half-open text range on log_time plus an equality test for each non-blank criterion.
 * The recordset goes to the QueryScreen, and database errors in either step are shown in a message
 * box.
 */
#include "screens/admin/auditlogquery.h"
#include "controls/datebox.h"
#include "core/appservices.h"
#include "core/db/currentdb.h"
#include "core/db/dberror.h"
#include "core/flexgrid.h"
#include "core/prompt.h"
#include "core/queryscreen.h"
#include "model/schema.h"
#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace qv {

namespace {
// Label in parent at the given left, top and width, each passed through tw, with the height always
// tw(300).
QLabel* caption(QWidget* parent, const QString& text, int left, int top, int width)
{
    auto* l = new QLabel(text, parent);
    l->setGeometry(tw(left), tw(top), tw(width), tw(300));
    return l;
}
}  // namespace

AuditLogQuery::AuditLogQuery(QWidget* parent) : QDialog(parent)
{
    setObjectName("frmAuditLog");
    setupQueryWindow(this, QStringLiteral("操作日志"), 13200, 8400);

    Frame1 = place<QGroupBox>(this, "Frame1", 240, 120, 12600, 1215, QStringLiteral("查询条件"));
    caption(Frame1, QStringLiteral("日期："), 240, 330, 600);
    DTPicker1 = placeDateBox(Frame1, "DTPicker1", 840, 300, 1575, 330);
    caption(Frame1, QStringLiteral("至"), 2520, 330, 300);
    DTPicker2 = placeDateBox(Frame1, "DTPicker2", 2880, 300, 1575, 330);
    caption(Frame1, QStringLiteral("用户："), 4680, 330, 600);
    combouser = place<QComboBox>(Frame1, "combouser", 5280, 300, 1695, 330);
    combouser->setEditable(true);
    caption(Frame1, QStringLiteral("数据表："), 7200, 330, 840);
    combotable = place<QComboBox>(Frame1, "combotable", 8040, 300, 1695, 330);
    caption(Frame1, QStringLiteral("关键字："), 9960, 330, 840);
    txtkey = place<QLineEdit>(Frame1, "txtkey", 10800, 300, 1575, 330);
    cmdfind = place<QPushButton>(Frame1, "cmdfind", 9960, 750, 1095, 330, QStringLiteral("查询"));
    cmdexit = place<QPushButton>(Frame1, "cmdexit", 11280, 750, 1095, 330, QStringLiteral("退出"));
    MSHFlexGrid1 = place<FlexGrid>(this, "MSHFlexGrid1", 240, 1440, 12600, 6360);
    cmdfind->setDefault(true);

    QuerySetup s;
    s.grid = MSHFlexGrid1;
    s.colWidthTwips = 1500;
    // log_time, log_user, log_host, log_screen, log_table, log_key, log_action, log_changes
    s.columns = QueryColumn::fields({"时间", "用户", "工作站", "窗口", "数据表", "关键字", "操作"});
    // The eighth column is computed from log_changes (select index 7): newlines become full-width
    // semicolons so a multi-line change list stays on one grid row. The first lambda is empty.
    s.columns.push_back(QueryColumn::computed(
        QStringLiteral("修改内容"), [](const Row&) {},
        [](const Row& r) { return r.value(7).toString().replace('\n', QStringLiteral("；")); }));
    query_ = std::make_unique<QueryScreen>(std::move(s));

    connect(cmdfind, &QPushButton::clicked, this, &AuditLogQuery::find);
    connect(cmdexit, &QPushButton::clicked, this, &QWidget::close);
    // Combos are filled before find, and their blank first items leave the user and table criteria
    // unset, so the first query filters only by date.
    fillCombos();
    find();
}

AuditLogQuery::~AuditLogQuery() = default;

void AuditLogQuery::fillCombos()
{
    try {
        combouser->addItem(QString());
        const TextColumn users = CurrentDb().ReadTextColumn("select distinct log_user from " + kAuditTable + " order by log_user");
        for (int i = 0; i < users.size(); ++i) combouser->addItem(users.at(i));
        combotable->addItem(QString());
        // The audit table itself is not offered as a criterion.
        for (const TableDef& t : schemaTables())
            if (t.name != kAuditTable) combotable->addItem(t.name);
    } catch (const std::exception& e) {
        msgBoxDefaultTitle(describe(e));
    }
}

void AuditLogQuery::find()
{
    try {
        const QDate first = DTPicker1->date();
        const QDate last = DTPicker2->date();
        // An equal start and end is allowed and gives that one day.
        if (last < first) {
            msgBox(QStringLiteral("结束日期不能早于开始日期！"), vbExclamation, QStringLiteral("出错啦！"));
            DTPicker2->setFocus();
            return;
        }
        // Times are stored as "yyyy-MM-dd HH:mm:ss": a range of days is a range of texts.
        QString sql = "select log_time, log_user, log_host, log_screen, log_table, log_key, log_action, log_changes from " +
                      kAuditTable + " where log_time >= ? and log_time < ?";
        // The upper bound is the day after the last date, exclusive. For a single day D the bounds
        // are the texts D and D+1 in yyyy-MM-dd, so "D 23:59:59" sorts below D+1 and is included,
        // while "D+1 00:00:00" is not.
        QVariantList params{first.toString(Qt::ISODate), last.addDays(1).toString(Qt::ISODate)};
        // Column names are fixed literals; only the user's texts are bound, appended to params in
        // the same order as the placeholders they answer.
        const struct { QString text; const char* column; } optional[] = {
            {combouser->currentText().trimmed(), "log_user"},
            {combotable->currentText().trimmed(), "log_table"},
            {txtkey->text().trimmed(), "log_key"},
        };
        for (const auto& o : optional) {
            if (o.text.isEmpty()) continue;
            sql += QString(" and ") + o.column + " = ?";
            params << o.text;
        }
        sql += " order by log_id";
        MSHFlexGrid1->Clear();
        auto rs = CurrentDb().OpenRecordset(sql, params);
        // The grid is sized from the record count, then headed, then filled, in that order.
        query_->setgrid(rs->RecordCount());
        query_->setgridhead();
        query_->displaygrid(*rs);
        rs->Close();
        // Narrow columns for the short texts, so that most of the changed fields show without scrolling.
        const int widths[] = {2000, 1000, 1100, 1400, 1000, 1100, 1000, 6000};
        // Set last, after the grid is filled, so these widths replace the 1500 given in the setup;
        // one entry per column, eight in all.
        for (int c = 0; c < 8; ++c) MSHFlexGrid1->setColWidthTwips(c, widths[c]);
    } catch (const std::exception& e) {
        msgBoxDefaultTitle(describe(e));
    }
}

}  // namespace qv
