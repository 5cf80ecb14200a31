#include "core/flexgrid.h"
#include <QHeaderView>
#include <QMouseEvent>
#include <QPalette>

namespace qv {

int FlexGridModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : qMax(0, int(cells_.size()) - 1);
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

void FlexGridModel::setRows(int n)
{
    n = qMax(1, n);
    const int old = int(cells_.size());
    if (n == old) return;
    const int oldView = qMax(0, old - 1), newView = n - 1;
    const bool signal = !batch_ && oldView != newView;
    if (signal) {
        if (newView > oldView) beginInsertRows({}, oldView, newView - 1);
        else beginRemoveRows({}, newView, oldView - 1);
    }
    cells_.resize(n);
    for (int r = old; r < n; ++r) cells_[r].resize(cols_);
    if (signal) {
        if (newView > oldView) endInsertRows();
        else endRemoveRows();
    }
}

void FlexGridModel::setCols(int n)
{
    n = qMax(1, n);
    if (!batch_) beginResetModel();
    cols_ = n;
    for (auto& r : cells_) r.resize(n);
    if (!batch_) endResetModel();
}

QString FlexGridModel::text(int r, int c) const
{
    if (r < 0 || r >= cells_.size() || c < 0 || c >= cols_) return {};
    return cells_[r][c];
}

void FlexGridModel::setText(int r, int c, const QString& t)
{
    if (r < 0 || r >= cells_.size() || c < 0 || c >= cols_) return;
    cells_[r][c] = t;
    if (batch_) return;
    if (r == 0) emit headerDataChanged(Qt::Horizontal, c, c);
    else emit dataChanged(index(r - 1, c), index(r - 1, c));
}

void FlexGridModel::clearTexts()
{
    for (auto& r : cells_)
        for (auto& c : r) c.clear();
    if (batch_) return;
    emit headerDataChanged(Qt::Horizontal, 0, cols_ - 1);
    if (rowCount() > 0) emit dataChanged(index(0, 0), index(rowCount() - 1, cols_ - 1));
}

void FlexGridModel::removeRow(int r)
{
    if (r < 1 || r >= cells_.size()) return;
    if (!batch_) beginRemoveRows({}, r - 1, r - 1);
    cells_.removeAt(r);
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
