#pragma once
// The flexible grid of the record screens: a text matrix with one fixed header row (row 0)
// and a fixed first column, a current row and column, whole-row selection, clear and row removal.
// Grid row 0 is shown as the view's header; grid rows 1..N are the view's rows.
#include <QAbstractTableModel>
#include <QHash>
#include <QTableView>
#include <QVector>
#include <functional>
#include <memory>
#include <vector>
#include "core/db/row.h"
#include "model/values.h"
#include "services/export/export.h"

class QMenu;

namespace qv {

class GridListActions;

// Stored values a grid shows without writing them cell by cell: data row r (1..) of a column with a
// stored column shows cellText(rows[r - 1][storedCol[c]], types[c]), and a column with a derived text
// shows derived[c](rows[r - 1]), formatted only when the cell is read or drawn. The rows are an
// implicitly shared copy, so the recordset may close or change after.
struct GridRowSource {
    QVector<Row> rows;
    QVector<int> storedCol;         // per grid column; -1: the column is derived or written as text
    QVector<ValueType> types;       // per grid column
    // Per grid column (may be shorter); a derived text is computed from the row alone and cannot fail.
    QVector<std::function<QString(const Row&)>> derived;
    bool shows(int c) const { return storedCol.value(c, -1) >= 0 || (c < derived.size() && derived[c]); }
};

class FlexGridModel : public QAbstractTableModel {
    Q_OBJECT
public:
    ~FlexGridModel() override;
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    int rows() const { return rows_; }
    int cols() const { return cols_; }
    void setRows(int n);
    void setCols(int n);
    QString text(int r, int c) const;
    void setText(int r, int c, const QString& t);
    void clearTexts();
    void removeRow(int r);
    void setFixedCols(int n);
    // Data rows 1..rowCount take their source columns from `source` (cells written later win; a
    // previous source's cells still shown are written out as texts first).
    void setRowSource(std::shared_ptr<const GridRowSource> source, int rowCount);
    // While a batch is open, cell writes do not signal the view; the batch end refreshes once.
    void beginBatch();
    void endBatch();
    // The stored rows shown, if any (their value types tell a column's kind for an export).
    const GridRowSource* rowSource() const { return source_.get(); }

private:
    // The texts of a large office's grids (100,000 rows and more) live in one character pool; a cell
    // is a span of it. No allocation per cell, and clearing or dropping rows frees nothing per cell.
    struct Span {
        quint32 offset = kNull;   // kNull: a null text (never set, or cleared)
        quint32 length = 0;
    };
    static constexpr quint32 kNull = 0xFFFFFFFFu;
    static constexpr quint32 kSource = 0xFFFFFFFEu;   // from source_; length is the source row
    static bool hasText(const Span& s) { return s.offset < kSource; }
    QString sourceText(const Span& s, int c) const;
    void appendText(Span& s, const QString& t);
    Span& span(int r, int c) { return spans_[qsizetype(r) * cols_ + c]; }
    const Span& span(int r, int c) const { return spans_[qsizetype(r) * cols_ + c]; }
    void dropSpans(qsizetype from, qsizetype to);   // counts the texts of spans_[from, to) as unused
    // Clearing a large grid only marks it cleared (a query clears its 200,000-row listing and then
    // shrinks the grid); the spans are reset when first needed, by then usually only a few.
    void materialize();
    void compactPool();
    int rows_ = 0;                      // grid rows; row 0 is the header row
    QVector<Span> spans_;               // rows_ * cols_, row by row
    std::vector<char16_t> pool_;
    qsizetype unused_ = 0;              // characters of pool_ no span refers to
    std::shared_ptr<const GridRowSource> source_;
    int cols_ = 2;
    int fixedCols_ = 1;
    int batch_ = 0;
    bool cleared_ = false;              // every span is null, whatever spans_ holds
};

class FlexGrid : public QTableView {
    Q_OBJECT
public:
    explicit FlexGrid(QWidget* parent = nullptr);

    int Rows() const { return model_.rows(); }
    void setRows(int n);
    int Cols() const { return model_.cols(); }
    void setCols(int n);
    int FixedRows() const { return 1; }
    int FixedCols() const { return fixedCols_; }
    void setFixedCols(int n);
    QString TextMatrix(int r, int c) const { return model_.text(r, c); }
    void setTextMatrix(int r, int c, const QString& t) { model_.setText(r, c, t); }
    // Shows stored values in data rows 1..rowCount without formatting them now (see GridRowSource).
    void setRowSource(std::shared_ptr<const GridRowSource> source, int rowCount)
    {
        model_.setRowSource(std::move(source), rowCount);
    }
    int Row() const { return row_; }
    void setRow(int r);
    int Col() const { return col_; }
    void setCol(int c);
    QString Text() const { return model_.text(row_, col_); }
    void setText(const QString& t) { model_.setText(row_, col_, t); }
    void Clear();                       // every cell text, the header row included; size unchanged
    void RemoveItem(int r);             // removes grid row r (r >= 1)
    void setRowHeightTwips(int twips);  // one height for every row
    void setColWidthTwips(int c, int twips);
    void setAllColWidthsTwips(int twips);
    int colWidthTwips(int c) const;
    // Cell position inside the grid widget, for an editor placed over a cell.
    QRect cellRect(int r, int c) const;
    FlexGridModel& gridModel() { return model_; }

    // The context menu's list actions (export to Excel/CSV, copy, print) and what they need: each
    // column's kind comes from what the screen declares, else from the stored field it shows (the
    // schema), else from the stored value type; anything else is text.
    GridListActions* listActions() const { return listActions_; }
    QMenu* listMenu() const { return listMenu_; }
    void setColumnField(int c, const QString& fieldName) { columnFields_[c] = fieldName; }
    void setColumnKind(int c, ExportKind kind) { columnKinds_[c] = kind; }
    QVector<ExportKind> columnKinds() const;
    void setListCriteria(const QString& text) { listCriteria_ = text; }
    QString listCriteria() const { return listCriteria_; }

    // Bulk writes: the view refreshes once at the end.
    class Batch {
    public:
        explicit Batch(FlexGrid& g) : g_(g) { g_.model_.beginBatch(); }
        ~Batch() { g_.model_.endBatch(); }
    private:
        FlexGrid& g_;
    };

signals:
    void Click();       // a mouse click; Row() and Col() already name the clicked cell
    void DblClick();

protected:
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
    void contextMenuEvent(QContextMenuEvent* e) override;

private:
    void syncSelection();
    FlexGridModel model_;
    int row_ = 0;
    int col_ = 0;
    int fixedCols_ = 1;
    bool pressed_ = false;
    GridListActions* listActions_ = nullptr;
    QMenu* listMenu_ = nullptr;
    QHash<int, QString> columnFields_;
    QHash<int, ExportKind> columnKinds_;
    QString listCriteria_;
};

}  // namespace qv
