/*
 * Shows one query's rows in a table view through RecordsetModel and lets the user find, filter,
 * sort and go back to the full set. Each filter builds a nested query with buildQuery, runs it,
 * and only after it opens commits the new base, conditions and date range and binds the result.
 * bind hands the new recordset to the model before closing the old one, and followRecordset then
 * selects the recordset's current record. The first load waits for a show the program asked for
 * and for a logged-in user; it is retried on later shows until one succeeds.
 */
#include "controls/uctlgrid.h"
#include "controls/datebox.h"
#include "core/appservices.h"
#include "core/db/currentdb.h"
#include "core/db/dberror.h"
#include "core/gridexport.h"
#include "model/schema.h"
#include "core/prompt.h"
#include "core/db/session.h"
#include <QAction>
#include <QComboBox>
#include <QDateEdit>
#include <QDateTime>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QResizeEvent>
#include <QShowEvent>
#include <QTableView>
#include <cmath>

namespace qv {

// ---- model ----

void RecordsetModel::setRecordset(Recordset* rs)
{
    // The reset around the pointer swap makes the view drop every index it holds into the old
    // rows; the model only points at the recordset, and uctlGrid keeps the owning pointer.
    beginResetModel();
    rs_ = rs;
    endResetModel();
}

void RecordsetModel::reload()
{
    // Same pointer, new order: after a sort the reset makes the view read every row again.
    beginResetModel();
    endResetModel();
}

int RecordsetModel::rowCount(const QModelIndex& parent) const
{
    // A recordset that is closed reports no rows, though columnCount still reports its fields.
    return parent.isValid() || !rs_ || !rs_->isOpen() ? 0 : rs_->RecordCount();
}

int RecordsetModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() || !rs_ ? 0 : rs_->fieldCount();
}

QVariant RecordsetModel::data(const QModelIndex& index, int role) const
{
    // Indexes past the current counts give an empty value instead of reading outside the row.
    if (!rs_ || !index.isValid() || index.row() >= rowCount() || index.column() >= columnCount()) return {};
    const ValueType t = rs_->fieldType(index.column());
    if (role == Qt::DisplayRole) return cellText(rs_->row(index.row())[index.column()], t);
    if (role == Qt::TextAlignmentRole) {
        // Every type other than Text and Date is aligned to the right, as numbers are.
        const bool number = t != ValueType::Text && t != ValueType::Date;
        return int((number ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter);
    }
    return {};
}

QVariant RecordsetModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole || !rs_) return {};
    // Only column titles come from the recordset; the row header gets no text, which fits its
    // 14-pixel width.
    if (orientation == Qt::Horizontal) return rs_->fieldName(section);
    return {};
}

// ---- control ----

namespace {

QComboBox* historyBox(QWidget* parent, const char* name)
{
    auto* box = new QComboBox(parent);
    box->setObjectName(QString::fromLatin1(name));
    box->setEditable(true);
    // The list is kept by the control itself (no entry added by Enter, no inline completion).
    box->setInsertPolicy(QComboBox::NoInsert);
    box->setCompleter(nullptr);
    return box;
}

// Unlike DateBox::typedDate this also takes the compact "yyyyMMdd"; the first format that gives a
// valid date wins, e.g. "2024-3-5" fails the "/" form and matches "yyyy-M-d".
std::optional<QDate> typedDate(const QString& text)
{
    const QString s = text.trimmed();
    for (const char* f : {"yyyy/M/d", "yyyy-M-d", "yyyy.M.d", "yyyyMMdd"}) {
        const QDate d = QDate::fromString(s, QString::fromLatin1(f));
        if (d.isValid()) return d;
    }
    return std::nullopt;
}

}  // namespace

uctlGrid::uctlGrid(QWidget* parent) : QWidget(parent)
{
    const char* captions[5] = {"对应字段:", "查找的内容", "筛选的内容:", "自:", "至:"};
    // Each row is {left, top} in twips for the caption with the same index; tw() turns twips into
    // pixels.
    const int at[5][2] = {{120, 60}, {120, 360}, {120, 660}, {4320, 60}, {4320, 360}};
    for (int i = 0; i < 5; ++i) {
        lbl[i] = new QLabel(QString::fromUtf8(captions[i]), this);
        lbl[i]->setObjectName(QString("lbl(%1)").arg(i));
        lbl[i]->move(tw(at[i][0]), tw(at[i][1]));
        lbl[i]->adjustSize();
    }

    Combo1 = new QComboBox(this);
    Combo1->setObjectName("Combo1");
    Combo1->setEditable(true);
    Combo1->setInsertPolicy(QComboBox::NoInsert);
    Combo1->setCompleter(nullptr);
    // Combo1 is set up as the history boxes are, but its list is the query's field names, filled
    // by load.
    Combo1->setGeometry(tw(1080), tw(0), tw(3135), tw(300));
    UsrText1 = historyBox(this, "UsrText1");
    UsrText1->setGeometry(tw(1080), tw(300), tw(3135), tw(300));
    UsrText2 = historyBox(this, "UsrText2");
    UsrText2->setGeometry(tw(1080), tw(600), tw(3135), tw(300));

    auto datePicker = [this](const char* name, int top) {
        // Both date boxes start at today; they only matter once 当前 is chosen and IsDate names a
        // field.
        auto* d = new DateBox(prompt().today(), this);
        d->setObjectName(QString::fromLatin1(name));
        d->setDisplayFormat("yyyy/M/d");
        d->setCalendarPopup(true);
        d->setGeometry(tw(4680), tw(top), tw(1455), tw(300));
        return d;
    };
    dpkStart = datePicker("dpkStart", 0);
    dpkEnd = datePicker("dpkEnd", 300);
    // Each box is announced by its caption.
    QWidget* captioned[5] = {Combo1, UsrText1, UsrText2, dpkStart, dpkEnd};
    for (int i = 0; i < 5; ++i) lbl[i]->setBuddy(captioned[i]);

    Opt[0] = new QRadioButton("当前", this);
    Opt[1] = new QRadioButton("全部", this);
    for (int i = 0; i < 2; ++i) {
        Opt[i]->setObjectName(QString("Opt(%1)").arg(i));
        // Tall enough for the caption; the top stays where the form has it.
        Opt[i]->setGeometry(tw(i == 0 ? 4320 : 5280), tw(720), tw(735) + 8, Opt[i]->sizeHint().height());
        // A click on either option drops the accumulated filters without reloading, so the next
        // filter starts again from DataSource.
        connect(Opt[i], &QRadioButton::clicked, this, &uctlGrid::forgetFilters);
    }
    // 全部 is the default, so no date range is added until 当前 is chosen.
    Opt[1]->setChecked(true);

    lblCount = new QLabel(this);
    lblCount->setObjectName("lblCount");
    lblCount->setAttribute(Qt::WA_TranslucentBackground);
    lblCount->move(tw(6360), tw(720));

    auto button = [this](const char* name, const char* caption, int left, int top, int width) {
        auto* b = new QPushButton(QString::fromUtf8(caption), this);
        b->setObjectName(QString::fromLatin1(name));
        b->setGeometry(tw(left), tw(top), tw(width), tw(300));
        return b;
    };
    isButton5 = button("isButton5", "向前查找", 6255, 0, 975);
    IsButton1 = button("IsButton1", "向后查找", 6255, 360, 975);
    IsBUP = button("IsBUP", "升序", 7350, 0, 600);
    IsBDown = button("IsBDown", "降序", 7350, 360, 600);
    IsButton2 = button("IsButton2", "筛选", 8070, 0, 600);
    IsButton3 = button("IsButton3", "返回", 8070, 360, 600);

    dg = new QTableView(this);
    dg->setObjectName("dg");
    dg->setToolTip("(双击显示该公司的详细信息!)");
    dg->setModel(&model_);
    dg->setEditTriggers(QAbstractItemView::NoEditTriggers);
    dg->setSelectionMode(QAbstractItemView::SingleSelection);
    dg->setSelectionBehavior(QAbstractItemView::SelectItems);
    dg->setContextMenuPolicy(Qt::CustomContextMenu);
    dg->verticalHeader()->setDefaultSectionSize(tw(300));
    dg->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    dg->verticalHeader()->setFixedWidth(14);
    dg->setGeometry(0, tw(960), tw(8895), tw(5175));
    // The view's current row is the recordset's current row.
    connect(dg->selectionModel(), &QItemSelectionModel::currentChanged, this, [this](const QModelIndex& cur) {
        // This carries the view's current row into the recordset; followRecordset carries the
        // recordset's position back into the view.
        if (cur.isValid() && rs_ && rs_->isOpen()) rs_->setAbsolutePosition(cur.row());
    });
    connect(dg, &QTableView::clicked, this, &uctlGrid::gridClick);
    // A click on a column title is a grid click on that column of the current row (no sorting:
    // the order is the user's 升序/降序). Without a current row nothing is taken over.
    connect(dg->horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int section) {
        const QModelIndex cur = dg->currentIndex();
        if (cur.isValid() && section >= 0) dg->setCurrentIndex(model_.index(cur.row(), section));
        gridClick();
    });
    connect(dg, &QWidget::customContextMenuRequested, this, &uctlGrid::showContextMenu);

    mnu_ = new QMenu(this);
    mnu_->setObjectName("mnu_");
    auto item = [this](const char* name, const char* caption) {
        QAction* a = mnu_->addAction(QString::fromUtf8(caption));
        a->setObjectName(QString::fromLatin1(name));
        return a;
    };
    mnu_Find = item("mnu_Find", "查找");
    mnu_Filter = item("mnu_Filter", "筛选");
    mnu_NotFiter = item("mnu_NotFiter", "排除");
    mnu_->addSeparator();
    mnu_up = item("mnu_up", "升序");
    mnu_Down = item("mnu_Down", "降序");
    mnu_->addSeparator();
    mnu_Refresh = item("mnu_Refresh", "返回");
    // The list actions every grid has, after the control's own.
    listActions_ = new GridListActions(dg);
    // Fields the schema knows keep their schema export kind; others go by value type: Currency as
    // amount, Single and Double as number, Date as date, every other type as text.
    listActions_->kinds = [this] {
        QVector<ExportKind> kinds;
        if (!rs_ || !rs_->isOpen()) return kinds;
        for (int c = 0; c < rs_->fieldCount(); ++c) {
            const QString name = rs_->fieldName(c);
            if (findColumn(name)) {
                kinds << exportKindOfField(name);
                continue;
            }
            const ValueType t = rs_->fieldType(c);
            kinds << (t == ValueType::Currency                              ? ExportKind::Amount
                      : t == ValueType::Single || t == ValueType::Double    ? ExportKind::Number
                      : t == ValueType::Date                                ? ExportKind::Date
                                                                            : ExportKind::Text);
        }
        return kinds;
    };
    listActions_->criteria = [this] {
        // Each filter as it was applied, its values in place of the placeholders.
        QStringList parts;
        // Each '?' in turn gets the next parameter in quotes, e.g. "X Between ? And ?" with two
        // dates becomes X Between “2024/1/1” And “2024/1/31”; extra parameters are dropped once no
        // '?' is left.
        auto describeCondition = [](const Condition& c) {
            QString t = c.sql;
            for (const QVariant& v : c.params) {
                const int at = t.indexOf('?');
                if (at < 0) break;
                const QString value = v.typeId() == QMetaType::QDate ? v.toDate().toString("yyyy/M/d") : v.toString();
                t.replace(at, 1, "“" + value + "”");
            }
            return t;
        };
        // Without an applied filter the criteria text is empty.
        if (filtered_) {
            for (const Condition& c : conditions_) parts << describeCondition(c);
            if (range_) parts << describeCondition(*range_);
        }
        return parts.join(QStringLiteral("；"));
    };
    mnu_->addSeparator();
    mnu_->addActions(listActions_->actions());

    connect(IsButton1, &QPushButton::clicked, this, &uctlGrid::findForward);
    connect(isButton5, &QPushButton::clicked, this, &uctlGrid::findBackward);
    // Enter in the find box searches forward; Enter in the filter box filters with fromEnter set,
    // so that text is not added to the filter history.
    connect(UsrText1->lineEdit(), &QLineEdit::returnPressed, this, &uctlGrid::findForward);
    connect(IsButton2, &QPushButton::clicked, this, &uctlGrid::filterInclude);
    connect(mnu_Filter, &QAction::triggered, this, &uctlGrid::filterInclude);
    connect(UsrText2->lineEdit(), &QLineEdit::returnPressed, this, [this] { filter(true, true); });
    connect(mnu_NotFiter, &QAction::triggered, this, &uctlGrid::filterExclude);
    connect(IsBUP, &QPushButton::clicked, this, &uctlGrid::sortAscending);
    connect(mnu_up, &QAction::triggered, this, &uctlGrid::sortAscending);
    connect(IsBDown, &QPushButton::clicked, this, &uctlGrid::sortDescending);
    connect(mnu_Down, &QAction::triggered, this, &uctlGrid::sortDescending);
    connect(IsButton3, &QPushButton::clicked, this, &uctlGrid::backToAll);
    connect(mnu_Refresh, &QAction::triggered, this, &uctlGrid::backToAll);

    // The narrowest width still shows the last column of buttons (left 8070, width 600).
    setMinimumWidth(tw(8070 + 600));
    resize(sizeHint());
}

uctlGrid::~uctlGrid()
{
    // The model lets go before the recordset is closed, so the view never reads a closed
    // recordset.
    model_.setRecordset(nullptr);
    if (rs_ && rs_->isOpen()) rs_->Close();
    rs_.reset();
}

QSize uctlGrid::sizeHint() const { return {tw(10575), tw(6075)}; }

void uctlGrid::setDataSource(const QString& sql)
{
    // The grid loads at once, whether shown or not; a successful load sets loaded_, so the first
    // show does not load again.
    dataSource_ = sql;
    // Filters of the old query do not apply to the new one.
    filtered_ = false;
    conditions_.clear();
    range_.reset();
    load(dataSource_, {}, true);
}

QString uctlGrid::buildQuery(const QString& base, const QList<Condition>& conditions,
                             const std::optional<Condition>& range, QVariantList* params)
{
    // Every ';' is removed and the text trimmed so the base can stand inside parentheses. With one
    // condition "N = ?" under alias A, "Select * From tblCity;" becomes "Select * From (Select *
    // From tblCity) as A Where N = ?". Each condition is appended after the text so far, so the
    // parameters collect in the order their '?' appear.
    QString q = base;
    q.remove(';');
    q = q.trimmed();
    auto wrap = [&](const Condition& c) {
        q = "Select * From (" + q + ") as " + c.alias + " Where " + c.sql;
        if (params) *params += c.params;
    };
    for (const Condition& c : conditions) wrap(c);
    if (range) wrap(*range);
    return q;
}

QString uctlGrid::accumulatedQuery() const
{
    return filtered_ ? buildQuery(accBase_, conditions_, range_, nullptr) : QString();
}

QVariantList uctlGrid::accumulatedParams() const
{
    QVariantList p;
    if (filtered_) buildQuery(accBase_, conditions_, range_, &p);
    return p;
}

void uctlGrid::load(const QString& sql, const QVariantList& params, bool refillFields)
{
    // Without a user name nothing loads and loaded_ stays false, so a later show tries again.
    if (CurrentUserName.isEmpty()) return;
    try {
        // If the query fails, the old recordset stays bound and the message names the error.
        bind(CurrentDb().OpenRecordset(sql, params));
        loaded_ = true;
        if (refillFields) {
            Combo1->clear();
            Combo1->addItems(rs_->fieldNames());
        }
    } catch (const std::exception& e) {
        msgBoxDefaultTitle(describe(e));
    }
}

void uctlGrid::bind(RecordsetPtr rs)
{
    // Order matters: the model moves to the new recordset, then the old one is closed, then the
    // owning pointer is replaced.
    model_.setRecordset(rs.get());
    if (rs_ && rs_->isOpen()) rs_->Close();
    rs_ = std::move(rs);
    lblCount->setText(kCountPrefix + QString::number(rs_->RecordCount()));
    lblCount->adjustSize();
    followRecordset();
}

void uctlGrid::followRecordset()
{
    if (!rs_ || !rs_->isOpen()) return;
    // A position outside the rows (before the first, after the last, or an empty set) leaves the
    // selection as it is.
    const int r = rs_->AbsolutePosition();
    if (r < 0 || r >= rs_->RecordCount()) return;
    // The current column is kept, clamped to the last column; with no current cell the column is
    // -1 and becomes 0.
    const int c = qMax(0, dg->currentIndex().column());
    dg->setCurrentIndex(model_.index(r, qMin(c, model_.columnCount() - 1)));
    dg->scrollTo(dg->currentIndex());
}

void uctlGrid::showEvent(QShowEvent* e)
{
    QWidget::showEvent(e);
    // Shows the window system makes on its own are ignored. A filter applied before the first load
    // is loaded as its accumulated query.
    if (e->spontaneous() || loaded_) return;
    if (filtered_) {
        QVariantList p;
        const QString q = buildQuery(accBase_, conditions_, range_, &p);
        load(q, p, true);
    } else {
        load(dataSource_, {}, true);
    }
}

void uctlGrid::resizeEvent(QResizeEvent* e)
{
    QWidget::resizeEvent(e);
    const int minWidth = tw(8070 + 600);
    // A width below the minimum is pushed back; the grid then fills the width, and its height is
    // the height less tw(1100), never below zero.
    if (width() < minWidth) resize(minWidth, height());
    const int gridHeight = height() - tw(720 + 180 + 200);
    dg->setGeometry(0, tw(960), width(), qMax(0, gridHeight));
}

QString uctlGrid::chosenField() const
{
    // The typed name matches list entries without regard to case and comes back in the list's
    // spelling; a name not in the list gives empty, so find, filter and sort only ever use the
    // query's own fields.
    const QString typed = Combo1->currentText().trimmed();
    if (typed.isEmpty()) return {};
    for (int i = 0; i < Combo1->count(); ++i)
        if (Combo1->itemText(i).compare(typed, Qt::CaseInsensitive) == 0) return Combo1->itemText(i);
    return {};
}

void uctlGrid::addHistory(QComboBox* box)
{
    const QString text = box->currentText();
    if (text.isEmpty()) return;
    // Duplicates are compared case-sensitively, so the same text in another case is added as a new
    // entry.
    for (int i = 0; i < box->count(); ++i)
        if (box->itemText(i) == text) return;
    box->addItem(text);
    box->setEditText(text);
}

void uctlGrid::find(Recordset::SearchDirection direction)
{
    // The text enters the find history even when the search then cannot run.
    addHistory(UsrText1);
    const QString field = chosenField();
    // A search that cannot be formed (no recordset, no such field) is ignored, as before.
    if (!rs_ || !rs_->isOpen() || field.isEmpty()) return;
    const bool forward = direction == Recordset::adSearchForward;
    bool found = false;
    // With no current record the search is skipped and counts as not found; a failing Find ends
    // the search silently.
    if (!rs_->Bof() && !rs_->Eof()) {
        const Recordset::Criterion c{field, Recordset::Compare::Contains, UsrText1->currentText()};
        try {
            found = rs_->Find(c, 1, direction);
        } catch (const std::exception&) {
            return;
        }
    }
    if (!found) {
        msgBoxDefaultTitle(forward ? kFindLast : kFindFirst, vbOKOnly);
        // After the message the recordset moves to the end the search ran into: last going
        // forward, first going backward.
        if (rs_->RecordCount() > 0) forward ? rs_->MoveLast() : rs_->MoveFirst();
    }
    followRecordset();
}

void uctlGrid::filter(bool include, bool fromEnter)
{
    const QString field = chosenField();
    if (field.isEmpty() || !rs_ || !rs_->isOpen()) {
        ShowMessage(kNoField, vbInformation);
        return;
    }
    try {
        const Dialect& d = CurrentDb().dialect();
        const ValueType type = rs_->fieldType(rs_->fieldIndex(field));
        const QString v = UsrText2->currentText();
        QString op;
        QVariant param;
        switch (type) {
        case ValueType::Text:
            // Text fields match case-insensitively with the dialect's any-run marker on both sides
            // of the value, so 筛选 keeps rows that contain it and 排除 drops them.
            op = include ? " " + d.likeIgnoringCase() + " " : " NOT " + d.likeIgnoringCase() + " ";
            param = d.likeAnyRun() + v + d.likeAnyRun();
            break;
        case ValueType::Date: {
            const auto date = typedDate(v);
            if (!date) throw DbError("筛选的内容“" + v + "”不是有效的日期。");
            op = include ? " = " : " <> ";
            param = *date;
            break;
        }
        default: {
            const auto n = parseNumber(v);
            if (!n) throw DbError("筛选的内容“" + v + "”不是有效的数字。");
            op = include ? " = " : " <> ";
            // Single goes as float, Currency and Double as double; other numeric types take a
            // whole number below 9e15 as a 64-bit integer, e.g. "12" gives 12, while "12.5" stays
            // a double.
            if (type == ValueType::Single) param = float(*n);
            else if (type == ValueType::Currency || type == ValueType::Double) param = *n;
            else if (std::floor(*n) == *n && std::fabs(*n) < 9.0e15) param = qlonglong(*n);
            else param = *n;
            break;
        }
        }
        // The millisecond stamp names the derived tables; the range's alias adds "D", so a
        // condition and a range made in the same call differ.
        const QString stamp = QDateTime::currentDateTime().toString("yyyyMMddhhmmsszzz");
        const Condition condition{"QryTemp" + stamp, d.quoteIdentifier(field) + op + "?", {param}};

        // Work on copies: a filter that fails to run leaves the accumulated query as it was.
        const QString base = filtered_ ? accBase_ : dataSource_;
        QList<Condition> conditions = filtered_ ? conditions_ : QList<Condition>{};
        std::optional<Condition> range = filtered_ ? range_ : std::nullopt;
        conditions.append(condition);
        // With IsDate empty the inherited range is kept as it is; otherwise it is dropped and a
        // new one is added only while 当前 is checked.
        if (!isDate_.isEmpty()) {
            // At most one date range: the new one (or none) replaces the last.
            range.reset();
            if (Opt[0]->isChecked()) {
                // The field is looked up in the recordset and quoted in the recordset's own
                // spelling.
                const int at = rs_->fieldIndex(isDate_.trimmed());
                if (at < 0) throw DbError("日期字段“" + isDate_ + "”不在查询结果中，无法按日期范围筛选。");
                range = Condition{"QryTempD" + stamp, d.quoteIdentifier(rs_->fieldName(at)) + " Between ? And ?",
                                  {dpkStart->date(), dpkEnd->date()}};
            }
        }
        QVariantList params;
        const QString sql = buildQuery(base, conditions, range, &params);
        RecordsetPtr rs = CurrentDb().OpenRecordset(sql, params);
        // Only a query that ran becomes the accumulated one.
        filtered_ = true;
        accBase_ = base;
        conditions_ = conditions;
        range_ = range;
        bind(std::move(rs));
        // Only an including filter started from the button or menu adds its text to the filter
        // history.
        if (include && !fromEnter) addHistory(UsrText2);
    } catch (const std::exception& e) {
        msgBoxDefaultTitle(describe(e));
    }
}

void uctlGrid::sortBy(bool descending)
{
    const QString field = chosenField();
    if (field.isEmpty() || !rs_ || !rs_->isOpen()) {
        ShowMessage(kNoField, vbInformation);
        return;
    }
    try {
        // The recordset is re-sorted on the one field; the model reset shows the new order and the
        // selection then follows the current record.
        rs_->setSort({{field, descending}});
        model_.reload();
        followRecordset();
    } catch (const std::exception& e) {
        msgBoxDefaultTitle(describe(e));
    }
}

void uctlGrid::backToAll()
{
    // Back to the data source with the field list refilled; if that load fails, the filtered rows
    // stay on screen while the filter state is already gone.
    filtered_ = false;
    conditions_.clear();
    range_.reset();
    load(dataSource_, {}, true);
}

void uctlGrid::forgetFilters()
{
    // The rows on screen stay as they are; only the next filter starts over from DataSource.
    filtered_ = false;
    conditions_.clear();
    range_.reset();
}

void uctlGrid::gridClick()
{
    const QModelIndex cur = dg->currentIndex();
    // A click in the first column, or with nothing loaded, takes nothing over.
    if (!cur.isValid() || cur.column() == 0 || !rs_) return;
    const QString name = rs_->fieldName(cur.column());
    // An exact field-list entry is selected; otherwise the name is typed into the box.
    const int at = Combo1->findText(name, Qt::MatchFixedString | Qt::MatchCaseSensitive);
    if (at >= 0) Combo1->setCurrentIndex(at);
    else Combo1->setEditText(name);
    // The cell's displayed text goes into both the find and the filter box, so a value taken over
    // is the cell as formatted.
    const QString text = model_.data(cur, Qt::DisplayRole).toString();
    UsrText1->setEditText(text);
    UsrText2->setEditText(text);
}

void uctlGrid::showContextMenu(const QPoint& pos)
{
    const QModelIndex at = dg->indexAt(pos);
    // A right click on a cell makes it current; on empty space the current cell stays and still
    // fills the boxes.
    if (at.isValid()) dg->setCurrentIndex(at);
    gridClick();
    mnu_->popup(dg->viewport()->mapToGlobal(pos));
}

}  // namespace qv
