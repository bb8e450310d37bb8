#pragma once

#include <QList>
#include <QString>

namespace parvela::ui {
class DataGrid;
}

// How a list shows one column of its browse set until the person arranges the grid otherwise.
struct GridColumn {
    QString name;
    QString caption;   // empty: the column's name
    int width = 0;     // 0: as the grid chooses
    bool hidden = false;
};

// The columns in the order given, and the grid's first sort (none when the column is empty).
void SetGridColumns(parvela::ui::DataGrid *grid, const QList<GridColumn> &columns, const QString &sortColumn = {},
                    Qt::SortOrder sortOrder = Qt::AscendingOrder);
