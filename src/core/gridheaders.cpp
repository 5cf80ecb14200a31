/*
 * Holds the column header texts shared by several grids, and sizes and fills a FlexGrid's header
 * row.
 */
#include "core/gridheaders.h"
#include "core/flexgrid.h"

namespace qv {

const QStringList& customerGridHeaders()
{
    // A function-local static, built once on first call and returned by reference afterwards.
    static const QStringList h = {"身份证号", "姓名", "性别", "电话", "手机", "职业",
                                  "出生日期", "电子邮件", "车牌号", "邮编", "通信地址", "备注"};
    return h;
}

const QStringList& salespersonGridHeaders()
{
    static const QStringList h = {"编号", "身份证号", "姓名", "性别", "出生日期",
                                  "电话", "手机", "电子邮件", "邮编", "通信地址"};
    return h;
}

const QStringList& planGridHeaders()
{
    static const QStringList h = {"付款日期", "付款金额", "是否已付款"};
    return h;
}

const QStringList& receivedGridHeaders()
{
    static const QStringList h = {"付款日期", "付款金额"};
    return h;
}

void setHeaderRow(FlexGrid& grid, const QStringList& headers)
{
    // Writes only as many cells as there are texts; any further columns of row 0 keep their
    // current text.
    for (int c = 0; c < headers.size(); ++c) grid.setTextMatrix(0, c, headers[c]);
}

// Sets the column count, one fixed column and the row count, then a 315-twip row height and one
// width applied to every column.
void layoutGrid(FlexGrid& grid, int rows, int cols, int colWidthTwips)
{
    grid.setCols(cols);
    grid.setFixedCols(1);
    grid.setRows(rows);
    grid.setRowHeightTwips(315);
    grid.setAllColWidthsTwips(colWidthTwips);
}

}  // namespace qv
