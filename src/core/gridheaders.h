#pragma once
// Header rows of grids that several screens show, written once, and the layout of the small
// payment grids below a contract list.
#include <QStringList>

namespace qv {

class FlexGrid;

// 客户资料 in stored column order (registration and query).
const QStringList& customerGridHeaders();
// 售楼人员 in stored column order (registration and query).
const QStringList& salespersonGridHeaders();
// A contract's payment plan: date, amount, paid flag.
const QStringList& planGridHeaders();
// The collections received against a contract: date, amount.
const QStringList& receivedGridHeaders();

// Writes the texts into row 0 from column 0.
void setHeaderRow(FlexGrid& grid, const QStringList& headers);
// A grid of rows x cols with one fixed column, rows 315 twips high, every column as wide.
void layoutGrid(FlexGrid& grid, int rows, int cols, int colWidthTwips = 1300);

}  // namespace qv
