/*
 * Implements a shared add/modify/delete registration dialog: a grid listing one recordset, input
 * fields bound to stored columns and grid columns, and four buttons. openScreen requires cfg_'s
 * grid and key field and the buttons from makeButtons; it opens ScreenRecordset, builds and fills
 * the grid, and fills the lists. A grid click copies the selected row into the fields through
 * displaymingxi. addClick switches between starting an entry and saving it; modifyClick and
 * delClick find the stored row by the key field's text with findKey. All three then patch the grid
 * directly instead of listing it again, and each handler reports its own failures through
 * reportFailure.
 */
#include "core/registrationscreen.h"
#include "model/inputerror.h"
#include "core/appservices.h"
#include "core/db/currentdb.h"
#include "core/db/dberror.h"
#include "core/prompt.h"
#include <QCloseEvent>
#include <QComboBox>
#include <QDateEdit>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QTextEdit>
#include <cfloat>
#include <cmath>

namespace qv {

const QString RegistrationScreen::kErrorTitle = QStringLiteral("出错啦！");
// Shown by modifyClick when the key typed is not among the loaded rows.
const QString RegistrationScreen::kRecordGone = QStringLiteral("该记录已不存在（可能已被删除），本次修改没有保存！");

namespace {
const QString kAdd = QStringLiteral("增加");
const QString kSave = QStringLiteral("保存");
const QString kTypeMismatch = QStringLiteral("类型不匹配");
const QString kOverflow = QStringLiteral("溢出");
}  // namespace

// Stored position i goes under headers[i]; for example {"编号","名称"} shows field 0 and field 1.
QVector<GridColumn> storedColumns(const QStringList& headers)
{
    QVector<GridColumn> columns;
    for (int i = 0; i < headers.size(); ++i) columns.push_back({.header = headers[i], .storedCol = i});
    return columns;
}

RegistrationScreen::RegistrationScreen(QWidget* parent) : QDialog(parent)
{
    // Fonts as the screens were laid out for: 9 pt text in boxes of 270 to 375 twips.
    QFont f = font();
    // A pixel size rather than a point size keeps the text size independent of the screen's DPI.
    f.setPixelSize(12);
    setFont(f);
}

RegistrationScreen::~RegistrationScreen() { closeRecordsets(); }

void RegistrationScreen::setupWindow(const QString& caption, int widthTwips, int heightTwips)
{
    setWindowTitle(caption);
    // The flags leave out the minimise and maximise buttons, and the size is fixed from twips.
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    setScreenBackground(this);
    setFixedSize(tw(widthTwips), tw(heightTwips));
}

void RegistrationScreen::makeButtons(QWidget* parent, int top, int width, int height, const int (&lefts)[4])
{
    // The names, captions and lefts all follow one order: lefts[0] places 增加 and lefts[3] places
    // 退出.
    const char* names[4] = {"cmdadd", "cmdmodify", "cmddel", "cmdexit"};
    const QString captions[4] = {kAdd, QStringLiteral("修改"), QStringLiteral("删除"), QStringLiteral("退出")};
    QPushButton* made[4];
    for (int i = 0; i < 4; ++i) {
        made[i] = new QPushButton(captions[i], parent);
        made[i]->setObjectName(names[i]);
        made[i]->setGeometry(tw(lefts[i]), tw(top), tw(width), tw(height));
        // No default button: Enter in a text box must not press 增加; Enter on a focused button presses it.
        made[i]->setAutoDefault(false);
        made[i]->setDefault(false);
        // Enter on a focused button is handled in eventFilter, because auto-default is switched
        // off.
        made[i]->installEventFilter(this);
    }
    cmdadd = made[0];
    cmdmodify = made[1];
    cmddel = made[2];
    cmdexit = made[3];
    // Modify and delete stay disabled until a grid row is clicked.
    cmdmodify->setEnabled(false);
    cmddel->setEnabled(false);
    connect(cmdadd, &QPushButton::clicked, this, &RegistrationScreen::addClick);
    connect(cmdmodify, &QPushButton::clicked, this, &RegistrationScreen::modifyClick);
    connect(cmddel, &QPushButton::clicked, this, &RegistrationScreen::delClick);
    // Closing runs closeEvent, which closes the recordsets.
    connect(cmdexit, &QPushButton::clicked, this, &QWidget::close);
}

QLabel* RegistrationScreen::label(QWidget* parent, const QString& text, int left, int top, int width, int height)
{
    auto* l = new QLabel(text, parent);
    l->setGeometry(tw(left), tw(top), tw(width), tw(height));
    return l;
}

bool RegistrationScreen::eventFilter(QObject* watched, QEvent* e)
{
    if (e->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(e);
        auto* b = qobject_cast<QPushButton*>(watched);
        // A disabled button does not consume the key, so the event goes on to QDialog.
        if (b && (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) && b->isEnabled()) {
            b->click();
            return true;
        }
    }
    return QDialog::eventFilter(watched, e);
}

void RegistrationScreen::openScreen()
{
    // These preconditions must hold: the grid, the key field, and the buttons from makeButtons.
    Q_ASSERT(cfg_.grid && cfg_.keyField && cmdadd);
    connect(cfg_.grid, &FlexGrid::Click, this, &RegistrationScreen::gridClick);
    try {
        ScreenRecordset = CurrentDb().OpenRecordset(cfg_.sql);
        // windowTitle() is read here, so setupWindow must run first for the audit to carry the
        // caption.
        ScreenRecordset->setAuditScreen(windowTitle());
        // A throw at any step skips the rest, mode setting included, and is shown by
        // reportFailure.
        openOtherRecordsets();
        setgrid();
        setgridhead();
        displaygrid();
        fillLists();
        cmdmodify->setEnabled(false);
        cmddel->setEnabled(false);
        setMode(Mode::Browsing);
    } catch (const std::exception& e) {
        reportFailure(e);
    }
}

void RegistrationScreen::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    // Only the first show centres the dialog and scrolls the grid to its top; later shows keep the
    // user's position.
    if (centred_) return;
    centred_ = true;
    // The view would scroll to its current row (the last one) when first shown; the list opens at its top.
    if (cfg_.grid) cfg_.grid->scrollToTop();
    // Uses the dialog's own screen when it has one, and the primary screen otherwise.
    if (QScreen* s = screen() ? screen() : QGuiApplication::primaryScreen()) {
        QRect r = frameGeometry();
        r.moveCenter(s->availableGeometry().center());
        move(r.topLeft());
    }
}

void RegistrationScreen::setMode(Mode m)
{
    mode_ = m;
    // One button both starts an entry and saves it; its caption tells the user which one the next
    // press does.
    cmdadd->setText(m == Mode::Adding ? kSave : kAdd);
}

// ---- grid -------------------------------------------------------------------------------------

void RegistrationScreen::setgrid()
{
    FlexGrid& g = *cfg_.grid;
    g.setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    g.setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // Column 0 holds the key, which gridClick and gridRowFor read, and it stays fixed while
    // scrolling.
    g.setFixedCols(1);
    // One title row plus one row per record; with no recordset, only the title row remains.
    g.setRows((ScreenRecordset ? ScreenRecordset->RecordCount() : 0) + 1);
    g.setCols(int(cfg_.columns.size()));
    g.setSelectionBehavior(QAbstractItemView::SelectRows);
    g.setRowHeightTwips(315);
    g.setAllColWidthsTwips(cfg_.colWidthTwips);
}

void RegistrationScreen::setgridhead()
{
    FlexGrid& g = *cfg_.grid;
    g.setRow(0);
    for (int c = 0; c < cfg_.columns.size(); ++c) g.setTextMatrix(0, c, cfg_.columns[c].header);
}

void RegistrationScreen::displaygrid()
{
    // Every column is shown from a shared copy of the rows and formatted when drawn: stored columns,
    // and computed ones (texts taken from the row alone).
    FlexGrid& g = *cfg_.grid;
    int row = 0;
    try {
        Recordset& r = rs();
        FlexGrid::Batch batch(g);
        const int n = r.RecordCount();
        auto source = std::make_shared<GridRowSource>();
        for (const GridColumn& col : cfg_.columns) {
            // A column with a computed text is never treated as stored, even when its storedCol is
            // in range; an out-of-range storedCol is shown as text.
            const bool stored = !col.computed && col.storedCol >= 0 && col.storedCol < r.fieldCount();
            source->storedCol << (stored ? col.storedCol : -1);
            source->types << (stored ? r.fieldType(col.storedCol) : ValueType::Text);
            source->derived << col.computed;
            // The index is that of the entry just appended, which is this column's grid index.
            if (stored) g.setColumnField(int(source->storedCol.size() - 1), r.fieldName(col.storedCol));
        }
        source->rows = r.rows();
        // Every record is handed to the grid at once, so row ends equal to the record count.
        row = n;
        g.setRowSource(source, row);
        // Positions the recordset on the last record, which matches the grid's current row set
        // below.
        if (n > 0) r.MoveLast();
    } catch (const std::exception& e) {
        reportFailure(e);
    }
    // Like the original grid, the last row written is the current one (a click below the rows
    // selects it); the list still opens at its top, with nothing highlighted.
    if (row > 0) g.setRow(row);
    g.clearSelection();
    g.scrollToTop();
}

void RegistrationScreen::displaymingxi()
{
    FlexGrid& g = *cfg_.grid;
    cfg_.keyField->setText(SelectedKey);
    for (const FieldBinding& b : cfg_.bindings) {
        // Skips bindings that are not filled, that have no grid column, and the key field, which
        // was already set from SelectedKey.
        if (!(b.uses & FieldBinding::Fill) || b.gridCol < 0 || b.field == cfg_.keyField) continue;
        // A combo value missing from its list throws here, leaving the remaining fields unchanged;
        // gridClick reports it.
        setFieldText(b.field, g.TextMatrix(SelectedRow, b.gridCol));
    }
    afterMingxi();
}

// ---- field access -----------------------------------------------------------------------------

QString RegistrationScreen::fieldText(const QWidget* w)
{
    if (auto* e = qobject_cast<const QLineEdit*>(w)) return e->text();
    if (auto* e = qobject_cast<const QPlainTextEdit*>(w)) return e->toPlainText();
    if (auto* e = qobject_cast<const QTextEdit*>(w)) return e->toPlainText();
    if (auto* c = qobject_cast<const QComboBox*>(w)) return c->currentText();
    if (auto* d = qobject_cast<const QDateEdit*>(w)) return dateText(d->date());
    if (auto* l = qobject_cast<const QLabel*>(w)) return l->text();
    // Any other widget type reads as an empty text.
    return {};
}

void RegistrationScreen::setFieldText(QWidget* w, const QString& text)
{
    if (auto* e = qobject_cast<QLineEdit*>(w)) { e->setText(text); return; }
    if (auto* e = qobject_cast<QPlainTextEdit*>(w)) { e->setPlainText(text); return; }
    if (auto* e = qobject_cast<QTextEdit*>(w)) { e->setPlainText(text); return; }
    if (auto* c = qobject_cast<QComboBox*>(w)) {
        // An editable combo takes any text; a fixed list needs an exact item match or throws.
        if (c->isEditable()) { c->setEditText(text); return; }
        const int i = c->findText(text, Qt::MatchExactly);
        if (i < 0) throw DbError(QStringLiteral("无效的属性值：“%1”不在列表中").arg(text));
        c->setCurrentIndex(i);
        return;
    }
    if (auto* d = qobject_cast<QDateEdit*>(w)) {
        // Year/month/day separated by slashes; the month and day may be one or two digits.
        const QDate date = QDate::fromString(text.trimmed(), QStringLiteral("yyyy/M/d"));
        if (!date.isValid()) throw InputError(kTypeMismatch);
        d->setDate(date);
        return;
    }
    if (auto* l = qobject_cast<QLabel*>(w)) l->setText(text);
}

void RegistrationScreen::emptyField(QWidget* w)
{
    // A combo is emptied by clearing its selection; a QDateEdit has no empty state, so it keeps
    // its date.
    if (auto* e = qobject_cast<QLineEdit*>(w)) e->clear();
    else if (auto* e = qobject_cast<QPlainTextEdit*>(w)) e->clear();
    else if (auto* e = qobject_cast<QTextEdit*>(w)) e->clear();
    else if (auto* c = qobject_cast<QComboBox*>(w)) c->setCurrentIndex(-1);
    else if (auto* l = qobject_cast<QLabel*>(w)) l->clear();
}

bool RegistrationScreen::isNumberOf(const QString& text, ValueType type)
{
    switch (type) {
    case ValueType::Currency:
        return Currency::parse(text).has_value();
    case ValueType::Single: {
        const auto d = parseNumber(text);
        // Any parsed number whose magnitude is at most FLT_MAX fits; 1e39 fails.
        return d && std::fabs(*d) <= FLT_MAX;
    }
    case ValueType::Integer: {
        const auto d = parseNumber(text);
        return d && toInteger(*d).has_value();
    }
    case ValueType::Short: {
        const auto d = parseNumber(text);
        return d && toShort(*d).has_value();
    }
    default:
        // Any other type only needs text that parses as a number.
        return parseNumber(text).has_value();
    }
}

QVariant RegistrationScreen::storedValue(const FieldBinding& b)
{
    // A date editor bound as a Date gives its QDate directly; any other widget bound as a Date is
    // parsed from its text below.
    if (b.type == ValueType::Date) {
        if (auto* d = qobject_cast<const QDateEdit*>(b.field)) return d->date();
    }
    const QString text = fieldText(b.field);
    // With nullWhenBlank, a blank or all-space field stores null instead of raising a conversion
    // error.
    if (b.nullWhenBlank && text.trimmed().isEmpty()) return QVariant();
    switch (b.type) {
    case ValueType::Single: {
        const auto d = parseNumber(text);
        if (!d) throw InputError(kTypeMismatch);
        if (std::fabs(*d) > FLT_MAX) throw InputError(kOverflow);
        return QVariant(float(*d));
    }
    case ValueType::Currency: {
        const auto c = Currency::parse(text);
        // Numeric text that Currency cannot take is an overflow, and non-numeric text such as
        // "abc" is a type mismatch.
        if (!c) throw InputError(parseNumber(text) ? kOverflow : kTypeMismatch);
        return QVariant::fromValue(*c);
    }
    case ValueType::Date: {
        const QDate d = QDate::fromString(text.trimmed(), QStringLiteral("yyyy/M/d"));
        if (!d.isValid()) throw InputError(kTypeMismatch);
        return d;
    }
    default:
        // Every other type is stored as the field's text, untrimmed.
        return text;
    }
}

// ---- handlers ---------------------------------------------------------------------------------

Recordset& RegistrationScreen::rs()
{
    // A missing or closed recordset becomes a DbError, which each handler reports.
    if (!ScreenRecordset || !ScreenRecordset->isOpen()) throw DbError("对象关闭时，不允许操作。");
    return *ScreenRecordset;
}

void RegistrationScreen::reportFailure(const std::exception& e) { msgBoxDefaultTitle(describe(e), vbOKOnly); }

void RegistrationScreen::showCheckFailure(const FieldCheck& c)
{
    // A failed number check gets an empty caption, and a failed required-field check gets the
    // error title.
    msgBox(c.message, vbExclamation, c.kind == FieldCheck::Number ? QString("") : kErrorTitle);
    if (c.focus) c.focus->setFocus();
}

bool RegistrationScreen::runChecks(const QVector<FieldCheck>& checks)
{
    for (const FieldCheck& c : checks) {
        const QString text = fieldText(c.field);
        // Number checks test the value against the given type; the other checks need non-blank
        // text; the first failure stops the run.
        const bool failed = c.kind == FieldCheck::Number ? !isNumberOf(text, c.numberType) : text.trimmed().isEmpty();
        if (failed) {
            showCheckFailure(c);
            return false;
        }
    }
    return true;
}

void RegistrationScreen::setKeyEnabled(bool on)
{
    cfg_.keyField->setEnabled(on);
    for (QWidget* w : cfg_.lockedWithKey) w->setEnabled(on);
}

void RegistrationScreen::gridClick()
{
    try {
        // Both buttons are enabled before the empty-grid and title-row exits below.
        cmdmodify->setEnabled(true);
        cmddel->setEnabled(true);
        FlexGrid& g = *cfg_.grid;
        SelectedRow = g.Row();
        // Only the title row is left, so there are no records.
        if (g.Rows() == 1) {
            msgBox(QStringLiteral("无相关纪录"), vbExclamation, QString(""));
            return;
        }
        // The title row (clicked before any record was chosen) is no record: its titles are not
        // copied into the fields.
        if (SelectedRow < 1) return;
        SelectedKey = g.TextMatrix(SelectedRow, 0);
        displaymingxi();
    } catch (const std::exception& e) {
        reportFailure(e);
    }
}

bool RegistrationScreen::duplicateFound()
{
    Recordset& r = rs();
    const QString key = cfg_.keyField->text();
    QVector<QString> others;
    for (const DuplicateTest& d : cfg_.otherDuplicates) others << fieldText(d.field);
    const int n = r.RecordCount();
    if (n > 0) r.MoveFirst();
    for (int i = 0; i < n; ++i) {
        const Row& values = r.row(i);
        // Stored column 0 is taken as the key and compared by its text; a null key never matches.
        if (values.value(0).isValid() && values[0].toString() == key) {
            msgBox(cfg_.duplicateKeyMessage, vbExclamation, kErrorTitle);
            cfg_.keyField->setFocus();
            return true;
        }
        for (int k = 0; k < cfg_.otherDuplicates.size(); ++k) {
            const DuplicateTest& d = cfg_.otherDuplicates[k];
            const QVariant v = values.value(d.storedCol);
            // The comparison is exact text, so " A1" and "A1" are not duplicates.
            if (v.isValid() && v.toString() == others[k]) {
                msgBox(d.message, vbExclamation, kErrorTitle);
                if (d.focus) d.focus->setFocus();
                return true;
            }
        }
    }
    return false;
}

void RegistrationScreen::addClick()
{
    try {
        if (mode_ != Mode::Adding) {
            setMode(Mode::Adding);
            for (QWidget* w : cfg_.emptiedOnAdd) emptyField(w);
            setKeyEnabled(true);
            cmdmodify->setEnabled(false);
            cmddel->setEnabled(false);
            return;
        }
        // Leaves add mode before the checks: a failed check keeps the typed values, and the
        // next press starts a new entry.
        setMode(Mode::Browsing);
        if (!runChecks(cfg_.addChecks)) return;
        if (duplicateFound()) return;

        Recordset& r = rs();
        // AddNew follows the move to the last record, so the new record is added from the end of
        // the recordset.
        if (r.RecordCount() > 0) r.MoveLast();
        r.AddNew();
        try {
            for (const FieldBinding& b : cfg_.bindings)
                if ((b.uses & FieldBinding::StoreOnAdd) && b.storedCol >= 0) r.setValue(b.storedCol, storedValue(b));
            r.Update();
        } catch (...) {
            r.CancelUpdate();   // nothing was written; the recordset forgets the half-made row
            throw;
        }
        // Success boxes use an exclamation icon and the caption "OK".
        msgBox(QStringLiteral("添加成功！"), vbExclamation, QStringLiteral("OK"));

        FlexGrid& g = *cfg_.grid;
        // The grid grows by one row, and the new bottom row shows the field texts as typed, not
        // values read back from the database.
        g.setRows(r.RecordCount() + 1);
        const int row = g.Rows() - 1;
        g.setRow(row);
        for (const FieldBinding& b : cfg_.bindings)
            if ((b.uses & FieldBinding::ShowOnAdd) && b.gridCol >= 0) g.setTextMatrix(row, b.gridCol, fieldText(b.field));
    } catch (const std::exception& e) {
        reportFailure(e);
    }
}

int RegistrationScreen::findKey(const QString& key)
{
    Recordset& r = rs();
    const int n = r.RecordCount();
    if (n > 0) r.MoveFirst();
    for (int i = 0; i < n; ++i) {
        const QVariant v = r.row(i).value(0);
        if (v.isValid() && v.toString() == key) {
            // Moving to the found record is what makes the later Update or Delete act on it.
            r.setAbsolutePosition(i);
            return i;
        }
    }
    // -1 when no loaded record has the key; the comparison is exact, as in duplicateFound.
    return -1;
}

int RegistrationScreen::gridRowFor(const QString& key, int pos) const
{
    // The stored row is found by the key field's text. When the user typed another key after
    // selecting a row, the grid row to update is the one showing that key, not the selected one.
    const FlexGrid& g = *cfg_.grid;
    // Tries the selected row, then record index plus one (index 3 is grid row 4 while the grid
    // follows the recordset order), and then every row.
    if (SelectedRow >= 1 && SelectedRow < g.Rows() && g.TextMatrix(SelectedRow, 0) == key) return SelectedRow;
    if (pos + 1 < g.Rows() && g.TextMatrix(pos + 1, 0) == key) return pos + 1;
    for (int r = 1; r < g.Rows(); ++r)
        if (g.TextMatrix(r, 0) == key) return r;
    return -1;
}

void RegistrationScreen::modifyClick()
{
    try {
        // The key is locked as soon as 修改 is pressed, even when the checks then fail.
        setKeyEnabled(false);
        if (!runChecks(cfg_.modifyChecks)) return;
        const QString key = cfg_.keyField->text();
        const int pos = findKey(key);
        if (pos < 0) {
            msgBox(kRecordGone, vbExclamation, kErrorTitle);
            return;
        }
        Recordset& r = rs();
        try {
            for (const FieldBinding& b : cfg_.bindings)
                if ((b.uses & FieldBinding::StoreOnModify) && b.storedCol >= 0) r.setValue(b.storedCol, storedValue(b));
            r.Update();
        } catch (...) {
            r.CancelUpdate();
            throw;
        }
        msgBox(QStringLiteral("修改成功！"), vbExclamation, QStringLiteral("OK"));
        const int row = gridRowFor(key, pos);
        // When no grid row shows the key, the stored change stands and only the grid stays as it
        // was.
        if (row < 0) return;
        for (const FieldBinding& b : cfg_.bindings)
            if ((b.uses & FieldBinding::ShowOnModify) && b.gridCol >= 0)
                cfg_.grid->setTextMatrix(row, b.gridCol, fieldText(b.field));
    } catch (const std::exception& e) {
        reportFailure(e);
    }
}

void RegistrationScreen::delClick()
{
    try {
        // The question has an empty caption, and only 是 goes on.
        if (msgBox(QStringLiteral("确定要删除吗？"), vbYesNo, QString("")) != vbYes) return;
        const QString key = cfg_.keyField->text();
        const int pos = findKey(key);
        // A key that cannot be found ends the delete silently, unlike modify.
        if (pos < 0) return;
        rs().Delete();
        msgBox(QStringLiteral("删除成功！"), vbExclamation, QStringLiteral("OK"));
        const int row = gridRowFor(key, pos);
        // Row 0, the title row, is never removed.
        if (row >= 1) cfg_.grid->RemoveItem(row);
    } catch (const std::exception& e) {
        reportFailure(e);
    }
}

void RegistrationScreen::closeRecordsets()
{
    if (ScreenRecordset) ScreenRecordset->Close();
    // After reset, rs() throws and a later call leaves ScreenRecordset untouched, so closing more
    // than once is harmless here.
    ScreenRecordset.reset();
    closeOtherRecordsets();
}

void RegistrationScreen::closeEvent(QCloseEvent* e)
{
    // Closed here as well as in reject, because Escape rejects the dialog, which hides it without
    // a close event.
    closeRecordsets();
    QDialog::closeEvent(e);
}

void RegistrationScreen::reject()
{
    closeRecordsets();
    QDialog::reject();
}

}  // namespace qv
