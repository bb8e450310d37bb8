/*
 * Builds a grid layout from the list, with each column's index in the list as its position and its
 * upper-cased name as key. Non-empty captions go to the grid first, then layout and sort are
 * applied in one call.
 */
#include "platform/ui/GridColumns.h"

#include "platform/ui/DataGrid.h"

void SetGridColumns(parvela::ui::DataGrid *grid, const QList<GridColumn> &columns, const QString &sortColumn,
                    Qt::SortOrder sortOrder)
{
    parvela::ui::GridLayout layout;
    for (int position = 0; position < columns.size(); ++position) {
        const GridColumn &column = columns[position];
        if (!column.caption.isEmpty())
            grid->setColumnCaption(column.name, column.caption);
        parvela::ui::GridLayout::Column shown;
        shown.position = position;
        shown.width = column.width;
        shown.hidden = column.hidden;
        layout.columns.insert(column.name.toUpper(), shown);
    }
    layout.sortColumn = sortColumn;
    layout.sortOrder = sortOrder;
    grid->applyLayout(layout);
}
