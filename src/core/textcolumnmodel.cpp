/*
 * A flat list model that keeps its entries in a TextColumn and turns one into a QString only when
 * data() or match() reads it. setData, insertRows and removeRows change the column in place and
 * emit the usual model signals, so a combo box can edit it like its own model. match answers a
 * combo box's exact findText with one indexOf and passes every other search to the base class.
 */
#include "core/textcolumnmodel.h"

namespace qv {

TextColumnModel::TextColumnModel(TextColumn texts, QObject* parent)
    : QAbstractListModel(parent), texts_(std::move(texts))
{
}

// A valid parent has no children, which keeps the model a flat list.
int TextColumnModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : texts_.size(); }

QVariant TextColumnModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= texts_.size()) return {};
    if (role == Qt::DisplayRole || role == Qt::EditRole) return texts_.at(index.row());
    return {};
}

bool TextColumnModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (!index.isValid() || index.row() >= texts_.size() || (role != Qt::DisplayRole && role != Qt::EditRole))
        return false;
    texts_.replace(index.row(), value.toString());
    emit dataChanged(index, index, {Qt::DisplayRole, Qt::EditRole});
    return true;
}

Qt::ItemFlags TextColumnModel::flags(const QModelIndex& index) const
{
    // Every valid index is editable, so setData is accepted for any row.
    return QAbstractListModel::flags(index) | (index.isValid() ? Qt::ItemIsEditable : Qt::NoItemFlags);
}

bool TextColumnModel::insertRows(int row, int count, const QModelIndex& parent)
{
    if (parent.isValid() || row < 0 || row > texts_.size() || count < 1) return false;
    beginInsertRows({}, row, row + count - 1);
    // Each insert puts a blank text at the same position; since all are equal, the order does not
    // matter.
    for (int i = 0; i < count; ++i) texts_.insert(row, QString());
    endInsertRows();
    return true;
}

bool TextColumnModel::removeRows(int row, int count, const QModelIndex& parent)
{
    // A range that runs past the end is refused: with 4 entries, row 3 and count 2 gives 5 > 4.
    if (parent.isValid() || row < 0 || count < 1 || row + count > texts_.size()) return false;
    beginRemoveRows({}, row, row + count - 1);
    texts_.remove(row, count);
    endRemoveRows();
    return true;
}

QModelIndexList TextColumnModel::match(const QModelIndex& start, int role, const QVariant& value, int hits,
                                       Qt::MatchFlags flags) const
{
    // The exact search of a combo box's findText (value equality, so case counts), without a
    // QString per entry; the rest as usual.
    const bool exact = (flags & Qt::MatchTypeMask) == Qt::MatchExactly && !(flags & Qt::MatchWrap) && start.row() == 0 && hits == 1 &&
                       (role == Qt::DisplayRole || role == Qt::EditRole) && value.typeId() == QMetaType::QString;
    if (!exact) return QAbstractListModel::match(start, role, value, hits, flags);
    // The first equal entry wins; -1 gives an empty list, which findText reads as not found.
    const int at = texts_.indexOf(value.toString());
    return at < 0 ? QModelIndexList{} : QModelIndexList{index(at)};
}

}  // namespace qv
