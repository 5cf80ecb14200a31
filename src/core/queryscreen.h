#pragma once
// The query-screen pattern, written once. A query screen lists rows of a table or a join in a
// grid; option buttons pick one criterion, "查询" lists the rows that match it, "退出" closes.
//
// A screen builds its own widgets and hands this component a QuerySetup:
//   - grid, colWidthTwips: the grid and its one column width; the column count is columns.size();
//   - allSql (+ allParams): the statement that lists everything (opening, and cmdall where a screen has it);
//   - columns: per grid column its header and how the cell text comes from the current recordset row
//     (QueryColumn::field for a stored value's default text, or any function for a computed column;
//     a function may throw DbError, which stops the listing at that cell);
// The structs are aggregates, written with designated initializers ({.option = Option1, .sql = ...}).
//   - criteria: option button -> statement with '?' placeholders + a function that reads the typed
//     values and converts them to the bound parameters (it may throw DbError("类型不匹配") etc.);
//     they are tested in the order given, the first one that is set decides;
//   - fillCombos: called once at opening, after the listing recordset is open (optional).
//
// Behaviour:
//   open()    opening: open allSql, fillCombos, setgrid, setgridhead, displaygrid, close (the grid
//             reshaped, titled and filled in one batch: the view is reset once).
//   listAll() like open() without filling the combos (a "所有" button).
//   find()    clears the grid (header row too); no option set -> stops there; otherwise converts the
//             criterion's values, opens its statement, then setgrid/setgridhead/displaygrid/close.
// Every failure is shown by its description (style 0, application title); rows written before a
// failure stay. User values only ever reach SQL as bound parameters.
#include "core/appservices.h"
#include "core/db/row.h"
#include "core/db/sqltext.h"
#include "services/export/export.h"
#include <QString>
#include <QVariantList>
#include <QVector>
#include <functional>
#include <optional>

class QAbstractButton;
class QComboBox;
class QLineEdit;
class QWidget;

namespace qv {

class FlexGrid;
class Recordset;

struct QueryColumn {
    QString header = {};
    std::function<QString(const Recordset&)> cell = {};   // text of the cell for the recordset's current row
    int storedPosition = -1;   // field(): the position shown, so the grid can format it when drawn
    // computed(): a text made from the row alone and formatted when drawn; `check` runs on every row
    // as it is listed and throws where the text cannot be made, ending the listing there.
    std::function<QString(const Row&)> derived = {};
    std::function<void(const Row&)> check = {};
    // What a computed column holds, for exports (a stored field's kind comes from the schema).
    std::optional<ExportKind> kind = std::nullopt;
    QueryColumn as(ExportKind k) const
    {
        QueryColumn c = *this;
        c.kind = k;
        return c;
    }

    // The default text of the stored value at this position of the result (empty for null).
    static QueryColumn field(const QString& header, int position);
    static QueryColumn computed(const QString& header, std::function<void(const Row&)> check,
                                std::function<QString(const Row&)> text);
    // field() for positions 0, 1, 2 ... under the given headers.
    static QVector<QueryColumn> fields(const QStringList& headers);
};

struct QueryCriterion {
    QAbstractButton* option = nullptr;
    QString sql = {};
    std::function<QVariantList()> params = {};      // empty function: no parameters
};

struct QuerySetup {
    FlexGrid* grid = nullptr;
    int colWidthTwips = 1300;
    QString allSql;
    QVariantList allParams;
    QVector<QueryColumn> columns;
    QVector<QueryCriterion> criteria;
    std::function<void()> fillCombos;
};

class QueryScreen {
public:
    explicit QueryScreen(QuerySetup setup);

    void open();
    void listAll();
    void find();

    // The grid procedures, for screens that need them one by one.
    void setgrid(int recordCount);
    void setgridhead();
    // Fills the data rows; a failure is shown and leaves the rows written before it.
    void displaygrid(Recordset& rs);

    const QuerySetup& setup() const { return setup_; }

    // "楼盘编号：01010101": the option's caption and the values typed for it.
    static QString criterionText(const QueryCriterion& c);

private:
    void list(const QString& sql, const QVariantList& params, bool fillCombos);
    // displaygrid's work without the batch and the message: throws, leaving the rows written before.
    void fillRows(Recordset& rs);
    QuerySetup setup_;
};

// ---- Reading typed values for bound parameters (the conversions the criteria use) ----

// The text as typed, never a null string (typedText of a text, trimBlanks: core/db/sqltext.h).
QString typedText(const QLineEdit* edit);
QString typedText(const QComboBox* combo);
// Whole-number conversions rounding half to even: 16-bit and 32-bit. A text that is not a number
// throws InputError("类型不匹配"), a value out of range InputError("溢出").
int shortValue(const QString& text);
int integerValue(const QString& text);
// A currency amount (four decimals), bound as the exact amount.
QVariant currencyValue(const QString& text);
// likeLiteral for the program-wide session's engine.
QString likeLiteral(const QString& text);

// Window look shared by the query screens: caption, background, fixed size from twips, centred,
// no maximise button.
void setupQueryWindow(QWidget* window, const QString& caption, int widthTwips, int heightTwips);

}  // namespace qv
