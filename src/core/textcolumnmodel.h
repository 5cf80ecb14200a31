#pragma once
// A list model over a TextColumn, for combo boxes with long pick lists: an entry becomes a QString
// only when it is shown or searched. Rows can be inserted, removed and set, so a combo box's
// addItem/removeItem work on it as on its own model.
#include "core/db/textcolumn.h"
#include <QAbstractListModel>

namespace qv {

class TextColumnModel : public QAbstractListModel {
    Q_OBJECT
public:
    explicit TextColumnModel(TextColumn texts, QObject* parent = nullptr);
    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool insertRows(int row, int count, const QModelIndex& parent = {}) override;
    bool removeRows(int row, int count, const QModelIndex& parent = {}) override;
    QModelIndexList match(const QModelIndex& start, int role, const QVariant& value, int hits,
                          Qt::MatchFlags flags) const override;

private:
    TextColumn texts_;
};

}  // namespace qv
