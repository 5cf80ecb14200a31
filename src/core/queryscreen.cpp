#include "core/queryscreen.h"
#include "model/inputerror.h"
#include "core/appservices.h"
#include "core/db/currentdb.h"
#include "core/db/dberror.h"
#include "core/flexgrid.h"
#include "core/gridheaders.h"
#include "core/prompt.h"
#include "model/values.h"
#include <QAbstractButton>
#include <QComboBox>
#include <QGuiApplication>
#include <QLineEdit>
#include <QScreen>
#include <QPalette>
#include <QWidget>

namespace qv {

QueryColumn QueryColumn::field(const QString& header, int position)
{
    return {.header = header,
            .cell = [position](const Recordset& rs) { return rs.text(position); },
            .storedPosition = position};
}

QVector<QueryColumn> QueryColumn::fields(const QStringList& headers)
{
    QVector<QueryColumn> columns;
    for (int i = 0; i < headers.size(); ++i) columns.push_back(field(headers[i], i));
    return columns;
}

QueryScreen::QueryScreen(QuerySetup setup) : setup_(std::move(setup)) {}

void QueryScreen::setgrid(int recordCount)
{
    layoutGrid(*setup_.grid, recordCount + 1, int(setup_.columns.size()), setup_.colWidthTwips);
}

void QueryScreen::setgridhead()
{
    FlexGrid& g = *setup_.grid;
    g.setRow(0);
    for (int c = 0; c < setup_.columns.size(); ++c) g.setTextMatrix(0, c, setup_.columns[c].header);
}

QueryColumn QueryColumn::computed(const QString& header, std::function<void(const Row&)> check,
                                  std::function<QString(const Row&)> text)
{
    QueryColumn c{.header = header, .derived = std::move(text), .check = std::move(check)};
    c.cell = [derived = c.derived](const Recordset& rs) { return derived(rs.row(rs.AbsolutePosition())); };
    return c;
}

void QueryScreen::displaygrid(Recordset& rs)
{
    try {
        FlexGrid::Batch batch(*setup_.grid);
        fillRows(rs);
    } catch (const std::exception& e) {
        msgBoxDefaultTitle(describe(e));
    }
}

void QueryScreen::fillRows(Recordset& rs)
{
    // Stored-field and row-computed columns are shown from a shared copy of the rows and formatted
    // when drawn; the other computed columns are written here, row by row. Row-computed columns are
    // checked row by row, and a failing column of either kind ends the listing as before.
    FlexGrid& g = *setup_.grid;
    const int ncols = int(setup_.columns.size());
    auto source = std::make_shared<GridRowSource>();
    QVector<int> written;                 // the columns computed (or checked) here
    for (int c = 0; c < ncols; ++c) {
        const QueryColumn& column = setup_.columns[c];
        const int pos = column.storedPosition;
        const bool lazy = pos >= 0 && pos < rs.fieldCount();
        source->storedCol << (lazy ? pos : -1);
        source->types << (lazy ? rs.fieldType(pos) : ValueType::Text);
        source->derived << column.derived;
        if (!lazy) written << c;
        if (lazy) g.setColumnField(c, rs.fieldName(pos));
        if (column.kind) g.setColumnKind(c, *column.kind);
    }
    source->rows = rs.rows();
    int row = 0;
    int col = ncols;                      // the column being written in `row`
    try {
        if (rs.RecordCount() > 0) {
            rs.MoveFirst();
            if (written.isEmpty()) {
                row = rs.RecordCount();
                rs.MoveLast();
                rs.MoveNext();
            }
            while (!rs.Eof()) {
                ++row;
                for (const int c : written) {
                    col = c;
                    const QueryColumn& column = setup_.columns[c];
                    if (column.derived) column.check(rs.row(row - 1));
                    else g.setTextMatrix(row, c, column.cell(rs));
                }
                col = ncols;
                rs.MoveNext();
            }
        }
    } catch (...) {
        // The stored columns show the same rows as if written: complete rows, and the cells
        // before the failing one in its row.
        const int complete = col < ncols ? row - 1 : row;
        g.setRowSource(source, complete);
        if (col < ncols)
            for (int c = 0; c < col; ++c)
                if (source->shows(c)) g.setTextMatrix(row, c, setup_.columns[c].cell(rs));
        throw;
    }
    g.setRowSource(source, row);
}

void QueryScreen::list(const QString& sql, const QVariantList& params, bool fillCombos)
{
    RecordsetPtr rs = CurrentDb().OpenRecordset(sql, params);
    if (fillCombos && setup_.fillCombos) setup_.fillCombos();
    // Reshaped, titled and filled in one batch, so the view resets once. Done step by step, a grid
    // still showing a long listing would be reset for the new column count and then told of every
    // row dropped (or added) before the fill resets it again. The failure is shown after the batch,
    // with the view up to date.
    std::optional<QString> failure;
    try {
        FlexGrid::Batch batch(*setup_.grid);
        setgrid(rs->RecordCount());
        setgridhead();
        fillRows(*rs);
    } catch (const std::exception& e) {
        failure = describe(e);
    }
    if (failure) msgBoxDefaultTitle(*failure);
    rs->Close();
}

void QueryScreen::open()
{
    setup_.grid->setListCriteria(QStringLiteral("全部"));
    try {
        list(setup_.allSql, setup_.allParams, true);
    } catch (const std::exception& e) {
        msgBoxDefaultTitle(describe(e));
    }
}

void QueryScreen::listAll()
{
    setup_.grid->setListCriteria(QStringLiteral("全部"));
    try {
        list(setup_.allSql, setup_.allParams, false);
    } catch (const std::exception& e) {
        msgBoxDefaultTitle(describe(e));
    }
}

void QueryScreen::find()
{
    try {
        setup_.grid->Clear();
        for (const QueryCriterion& c : setup_.criteria) {
            if (!c.option || !c.option->isChecked()) continue;
            const QVariantList params = c.params ? c.params() : QVariantList{};
            setup_.grid->setListCriteria(criterionText(c));
            list(c.sql, params, false);
            return;
        }
    } catch (const std::exception& e) {
        msgBoxDefaultTitle(describe(e));
    }
}

QString QueryScreen::criterionText(const QueryCriterion& c)
{
    // The option's caption and what was typed beside it (the fields of the option's own frame
    // that follow the option), as the printout's criteria line.
    QString text = c.option->text();
    text.remove('&');
    QStringList typed;
    QWidget* frame = c.option->parentWidget();
    if (frame) {
        const QObjectList& kids = frame->children();
        bool after = false;
        for (QObject* o : kids) {
            if (o == c.option) { after = true; continue; }
            if (!after) continue;
            if (qobject_cast<QAbstractButton*>(o)) break;   // the next option begins
            if (auto* e = qobject_cast<QLineEdit*>(o)) typed << e->text();
            else if (auto* b = qobject_cast<QComboBox*>(o)) typed << b->currentText();
        }
    }
    typed.removeAll(QString());
    return typed.isEmpty() ? text : text + QStringLiteral("：") + typed.join(QStringLiteral(" - "));
}

// ---- typed values ----

QString typedText(const QLineEdit* edit) { return typedText(edit->text()); }
QString typedText(const QComboBox* combo) { return typedText(combo->currentText()); }

namespace {
const QString kTypeMismatch = QStringLiteral("类型不匹配");
const QString kOverflow = QStringLiteral("溢出");

double numberOf(const QString& text)
{
    const std::optional<double> v = parseNumber(text);
    if (!v) throw InputError(kTypeMismatch);
    return *v;
}
}  // namespace

int shortValue(const QString& text)
{
    const std::optional<qint16> v = toShort(numberOf(text));
    if (!v) throw InputError(kOverflow);
    return *v;
}

int integerValue(const QString& text)
{
    const std::optional<qint32> v = toInteger(numberOf(text));
    if (!v) throw InputError(kOverflow);
    return *v;
}

QVariant currencyValue(const QString& text)
{
    numberOf(text);
    const std::optional<Currency> c = Currency::parse(text.trimmed());
    if (!c) throw InputError(kOverflow);
    return QVariant::fromValue(*c);   // bound as the exact amount, as the registration screens store it
}

QString likeLiteral(const QString& text) { return likeLiteral(text, CurrentDb().dialect()); }

void setupQueryWindow(QWidget* window, const QString& caption, int widthTwips, int heightTwips)
{
    window->setWindowTitle(caption);
    window->setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint
                           | Qt::WindowCloseButtonHint);
    setScreenBackground(window);
    // The stated sizes include the window frame and caption bar.
    const QSize client(tw(widthTwips) - 8, tw(heightTwips) - 30);
    window->setFixedSize(client);
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect avail = screen->availableGeometry();
        window->move(avail.center() - QPoint(client.width() / 2, client.height() / 2 + 15));
    }
}

}  // namespace qv
