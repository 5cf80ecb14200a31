#pragma once
// A small, believable office for trying every screen: deterministic rows per table,
// in the tables' column order.
#include <QString>
#include <QVariantList>
#include <QVector>

namespace qv {

struct TableRows {
    QString table;
    QVector<QVariantList> rows;
};

QVector<TableRows> sampleOffice();

}  // namespace qv
