#include "core/flexgrid.h"
#include "core/gridexport.h"
#include <QContextMenuEvent>
#include <QMenu>
#include <QHeaderView>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QMouseEvent>
#include <QPalette>
#include <QThreadPool>

namespace qv {

namespace {
// Freeing a large listing (its row chunks, returned to the system page by page) is done on a worker
// thread when the grid holds the last reference, so replacing or closing a listing does not keep
// the user waiting. The rows are implicitly shared, so this is safe.
void releaseSource(std::shared_ptr<const GridRowSource>& source)
{
    if (source && source.use_count() == 1 && source->rows.size() >= 10000)
        QThreadPool::globalInstance()->start([s = std::move(source)]() mutable {
            // Made by the screens as a non-const object, and this is its last holder.
            releaseRows(const_cast<QVector<Row>&>(s->rows));
            s.reset();
        });
    source.reset();
}
// A cell is its background and one line of text, clipped at the cell's edge as in the original
// grid. Drawing it directly costs a fraction of the general item delegate (which asks the model
// for a dozen roles and lays the text out for elision), and a grid paints every visible cell.
class CellDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const bool selected = option.state & QStyle::State_Selected;
        const QPalette::ColorGroup group = !(option.state & QStyle::State_Enabled) ? QPalette::Disabled
                                           : (option.state & QStyle::State_Active) ? QPalette::Active
                                                                                   : QPalette::Inactive;
        if (selected) {
            p->fillRect(option.rect, option.palette.brush(group, QPalette::Highlight));
        } else {
            const QVariant background = index.data(Qt::BackgroundRole);
            if (background.isValid()) p->fillRect(option.rect, background.value<QBrush>());
        }
        const QString text = index.data(Qt::DisplayRole).toString();
        if (text.isEmpty()) return;
        p->setPen(option.palette.color(group, selected ? QPalette::HighlightedText : QPalette::Text));
        p->setFont(option.font);
        p->drawText(option.rect.adjusted(3, 0, -3, 0), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, text);
    }
};

}  // namespace

FlexGridModel::~FlexGridModel() { releaseSource(source_); }

int FlexGridModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : qMax(0, rows_ - 1);
}
int FlexGridModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : cols_; }

QVariant FlexGridModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid()) return {};
    if (role == Qt::DisplayRole || role == Qt::ToolTipRole) return text(index.row() + 1, index.column());
    if (role == Qt::BackgroundRole && index.column() < fixedCols_) return QPalette().button();
    return {};
}

QVariant FlexGridModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole) return {};
    if (orientation == Qt::Horizontal) return text(0, section);
    return section + 1;
}

void FlexGridModel::dropSpans(qsizetype from, qsizetype to)
{
    if (pool_.empty()) return;   // no texts to count (a cleared grid)
    for (qsizetype i = from; i < to; ++i)
        if (hasText(spans_[i])) unused_ += spans_[i].length;
}

void FlexGridModel::materialize()
{
    if (!cleared_) return;
    std::fill(spans_.begin(), spans_.end(), Span{});
    cleared_ = false;
}

void FlexGridModel::compactPool()
{
    // Only when at least half of a sizeable pool is unused, so a fill never compacts more than
    // a few times in all.
    if (unused_ < 65536 || unused_ * 2 < qsizetype(pool_.size())) return;
    std::vector<char16_t> packed;
    packed.reserve(pool_.size() - unused_);
    for (Span& s : spans_) {
        if (!hasText(s)) continue;
        const quint32 at = quint32(packed.size());
        packed.insert(packed.end(), pool_.begin() + s.offset, pool_.begin() + s.offset + s.length);
        s.offset = at;
    }
    pool_.swap(packed);
    unused_ = 0;
}

void FlexGridModel::setRows(int n)
{
    n = qMax(1, n);
    const int old = rows_;
    if (n == old) return;
    const int oldView = qMax(0, old - 1), newView = n - 1;
    const bool signal = !batch_ && oldView != newView;
    if (signal) {
        if (newView > oldView) beginInsertRows({}, oldView, newView - 1);
        else beginRemoveRows({}, newView, oldView - 1);
    }
    if (n < old && !cleared_) dropSpans(qsizetype(n) * cols_, spans_.size());
    if (cleared_) {
        // Only the rows kept need resetting; rows added are null already.
        spans_.resize(qsizetype(qMin(n, old)) * cols_);
        materialize();
    }
    spans_.resize(qsizetype(n) * cols_);
    rows_ = n;
    compactPool();
    if (signal) {
        if (newView > oldView) endInsertRows();
        else endRemoveRows();
    }
}

void FlexGridModel::setCols(int n)
{
    n = qMax(1, n);
    if (!batch_) beginResetModel();
    if (cleared_) {
        // Nothing to keep: the spans are reset when first needed, after the rows are set too (a query
        // sets the columns of its cleared grid first, while it still has the previous listing's rows).
        if (n != cols_) {
            spans_.resize(qsizetype(rows_) * n);
            cols_ = n;
        }
    } else if (n != cols_) {
        QVector<Span> spans(qsizetype(rows_) * n);
        const int keep = qMin(n, cols_);
        for (int r = 0; r < rows_; ++r) {
            for (int c = 0; c < keep; ++c) spans[qsizetype(r) * n + c] = span(r, c);
            dropSpans(qsizetype(r) * cols_ + keep, qsizetype(r + 1) * cols_);
        }
        spans_.swap(spans);
        cols_ = n;
        compactPool();
    }
    if (!batch_) endResetModel();
}

QString FlexGridModel::text(int r, int c) const
{
    if (r < 0 || r >= rows_ || c < 0 || c >= cols_ || cleared_) return {};
    const Span& s = span(r, c);
    if (s.offset == kSource) return sourceText(s, c);
    if (s.offset == kNull) return {};
    if (s.length == 0) return QStringLiteral("");
    return QString(reinterpret_cast<const QChar*>(pool_.data() + s.offset), qsizetype(s.length));
}

void FlexGridModel::setText(int r, int c, const QString& t)
{
    if (r < 0 || r >= rows_ || c < 0 || c >= cols_) return;
    materialize();
    Span& s = span(r, c);
    const quint32 length = quint32(t.size());
    if (t.isNull()) {
        if (hasText(s)) unused_ += s.length;
        s = Span{};
    } else if (hasText(s) && length <= s.length) {
        // Fits where the old text was.
        std::copy(t.utf16(), t.utf16() + length, pool_.begin() + s.offset);
        unused_ += s.length - length;
        s.length = length;
    } else {
        if (hasText(s)) unused_ += s.length;
        appendText(s, t);
        compactPool();
    }
    if (batch_) return;
    if (r == 0) emit headerDataChanged(Qt::Horizontal, c, c);
    else emit dataChanged(index(r - 1, c), index(r - 1, c));
}

void FlexGridModel::appendText(Span& s, const QString& t)
{
    s.offset = quint32(pool_.size());
    s.length = quint32(t.size());
    pool_.insert(pool_.end(), t.utf16(), t.utf16() + t.size());
}

QString FlexGridModel::sourceText(const Span& s, int c) const
{
    const GridRowSource& src = *source_;
    const int stored = c < src.storedCol.size() ? src.storedCol[c] : -1;
    const Row& values = src.rows[s.length];
    if (c < src.derived.size() && src.derived[c]) return src.derived[c](values);
    if (stored < 0 || stored >= values.size()) return {};
    return cellText(values.value(stored), src.types.value(c, ValueType::Text));
}

void FlexGridModel::setRowSource(std::shared_ptr<const GridRowSource> source, int rowCount)
{
    materialize();
    // The cells the new source takes over: data rows 1..n of the columns it shows.
    const int n = source ? qMin(qMin(rowCount, rows_ - 1), int(source->rows.size())) : 0;
    const int cols = source ? qMin(cols_, int(qMax(source->storedCol.size(), source->derived.size()))) : 0;
    QVector<bool> takenOver(cols_, false);
    for (int c = 0; c < cols; ++c) takenOver[c] = source->shows(c);
    if (source_) {
        // Cells still showing the previous source keep their texts. Those the new source takes over
        // are not made into texts first: a listing that replaces a listing of the same size would
        // otherwise format every cell of the old one only to drop it.
        for (int r = 0; r < rows_; ++r) {
            const bool replaced = r >= 1 && r <= n;
            for (int c = 0; c < cols_; ++c) {
                Span& s = span(r, c);
                if (s.offset != kSource || (replaced && takenOver[c])) continue;
                const QString t = sourceText(s, c);
                if (t.isNull()) s = Span{};
                else appendText(s, t);
            }
        }
        releaseSource(source_);
        compactPool();
    }
    source_ = std::move(source);
    if (!source_) return;
    for (int c = 0; c < cols; ++c) {
        if (!source_->shows(c)) continue;
        for (int r = 1; r <= n; ++r) {
            Span& s = span(r, c);
            if (hasText(s)) unused_ += s.length;
            s = Span{kSource, quint32(r - 1)};
        }
    }
    compactPool();
    if (!batch_ && n > 0) emit dataChanged(index(0, 0), index(n - 1, cols_ - 1));
}

void FlexGridModel::clearTexts()
{
    cleared_ = true;
    releaseSource(source_);
    std::vector<char16_t>().swap(pool_);
    unused_ = 0;
    if (batch_) return;
    emit headerDataChanged(Qt::Horizontal, 0, cols_ - 1);
    if (rowCount() > 0) emit dataChanged(index(0, 0), index(rowCount() - 1, cols_ - 1));
}

void FlexGridModel::removeRow(int r)
{
    if (r < 1 || r >= rows_) return;
    if (!batch_) beginRemoveRows({}, r - 1, r - 1);
    materialize();
    dropSpans(qsizetype(r) * cols_, qsizetype(r + 1) * cols_);
    spans_.remove(qsizetype(r) * cols_, cols_);
    --rows_;
    compactPool();
    if (!batch_) endRemoveRows();
}

void FlexGridModel::setFixedCols(int n) { fixedCols_ = n; }

void FlexGridModel::beginBatch()
{
    if (batch_++ == 0) beginResetModel();
}

void FlexGridModel::endBatch()
{
    if (--batch_ == 0) endResetModel();
}

FlexGrid::FlexGrid(QWidget* parent) : QTableView(parent)
{
    model_.setRows(2);
    setModel(&model_);
    setItemDelegate(new CellDelegate(this));
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    verticalHeader()->hide();
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    horizontalHeader()->setHighlightSections(false);
    setWordWrap(false);
    setRowHeightTwips(315);
    // The title row is grid row 0, drawn by the header: a click on a title is a grid click too (an
    // empty grid then reports that it has no rows). On an empty grid row 0 is the current row; on a
    // filled one the current data row stays, since row 0 holds only titles and a screen would take
    // them for a record. Sections never sort, and a drag on a section's edge resizes without a click.
    connect(horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int section) {
        if (section < 0) return;
        col_ = section;
        emit Click();
    });

    listActions_ = new GridListActions(this);
    listActions_->kinds = [this] { return columnKinds(); };
    listActions_->criteria = [this] { return listCriteria_; };
    listMenu_ = new QMenu(this);
    listMenu_->setObjectName("mnuGridList");
    listMenu_->addActions(listActions_->actions());
}

QVector<ExportKind> FlexGrid::columnKinds() const
{
    const GridRowSource* source = model_.rowSource();
    QVector<ExportKind> kinds(model_.cols(), ExportKind::Text);
    for (int c = 0; c < kinds.size(); ++c) {
        if (columnKinds_.contains(c)) {
            kinds[c] = columnKinds_.value(c);
        } else if (columnFields_.contains(c)) {
            kinds[c] = exportKindOfField(columnFields_.value(c));
        } else if (source && source->storedCol.value(c, -1) >= 0) {
            // No name to tell an identifier by: whole numbers stay text, which loses nothing.
            switch (source->types.value(c, ValueType::Text)) {
            case ValueType::Currency: kinds[c] = ExportKind::Amount; break;
            case ValueType::Single:
            case ValueType::Double: kinds[c] = ExportKind::Number; break;
            case ValueType::Date: kinds[c] = ExportKind::Date; break;
            default: break;
            }
        }
    }
    return kinds;
}

void FlexGrid::contextMenuEvent(QContextMenuEvent* e)
{
    QPoint at = e->globalPos();
    if (e->reason() == QContextMenuEvent::Mouse) {
        // A right click on a row outside the selection selects it first, as the left click does.
        const QModelIndex idx = indexAt(viewport()->mapFromGlobal(e->globalPos()));
        if (idx.isValid() && !selectionModel()->isSelected(idx)) {
            setCurrentIndex(idx);
            row_ = idx.row() + 1;
            col_ = idx.column();
        }
    } else {
        // The Menu key: at the current cell, or the grid's corner.
        const QRect cell = visualRect(currentIndex());
        at = cell.isValid() ? viewport()->mapToGlobal(cell.center()) : mapToGlobal(QPoint(4, 4));
    }
    listMenu_->popup(at);
    e->accept();
}

void FlexGrid::setRows(int n)
{
    model_.setRows(n);
    if (row_ >= model_.rows()) row_ = model_.rows() - 1;
}

void FlexGrid::setCols(int n)
{
    model_.setCols(n);
    if (col_ >= n) col_ = n - 1;
}

void FlexGrid::setFixedCols(int n)
{
    fixedCols_ = n;
    model_.setFixedCols(n);
}

void FlexGrid::setRow(int r)
{
    row_ = qBound(0, r, model_.rows() - 1);
    syncSelection();
}

void FlexGrid::setCol(int c)
{
    col_ = qBound(0, c, model_.cols() - 1);
    syncSelection();
}

void FlexGrid::syncSelection()
{
    if (row_ < 1) return;
    const QModelIndex idx = model_.index(row_ - 1, col_);
    if (idx.isValid() && currentIndex() != idx) {
        selectionModel()->setCurrentIndex(idx, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    }
}

void FlexGrid::Clear() { model_.clearTexts(); }

void FlexGrid::RemoveItem(int r)
{
    model_.removeRow(r);
    if (row_ >= model_.rows()) row_ = model_.rows() - 1;
}

void FlexGrid::setRowHeightTwips(int twips) { verticalHeader()->setDefaultSectionSize(qMax(1, twips / 15)); }

void FlexGrid::setColWidthTwips(int c, int twips) { setColumnWidth(c, qMax(0, twips / 15)); }

void FlexGrid::setAllColWidthsTwips(int twips)
{
    horizontalHeader()->setDefaultSectionSize(qMax(0, twips / 15));
    for (int c = 0; c < model_.cols(); ++c) setColumnWidth(c, qMax(0, twips / 15));
}

int FlexGrid::colWidthTwips(int c) const { return columnWidth(c) * 15; }

QRect FlexGrid::cellRect(int r, int c) const
{
    if (r < 1) return {};
    QRect rect = visualRect(model_.index(r - 1, c));
    return rect.translated(viewport()->pos());
}

void FlexGrid::currentChanged(const QModelIndex& current, const QModelIndex& previous)
{
    QTableView::currentChanged(current, previous);
    if (current.isValid()) {
        row_ = current.row() + 1;
        col_ = current.column();
    }
}

void FlexGrid::mousePressEvent(QMouseEvent* e)
{
    QTableView::mousePressEvent(e);
    pressed_ = true;
}

void FlexGrid::mouseReleaseEvent(QMouseEvent* e)
{
    QTableView::mouseReleaseEvent(e);
    if (!pressed_) return;
    pressed_ = false;
    const QModelIndex idx = indexAt(e->position().toPoint());
    if (idx.isValid()) {
        row_ = idx.row() + 1;
        col_ = idx.column();
    }
    emit Click();
}

void FlexGrid::mouseDoubleClickEvent(QMouseEvent* e)
{
    QTableView::mouseDoubleClickEvent(e);
    emit DblClick();
}

}  // namespace qv
