#pragma once

#include <QDialog>

class QListWidget;

namespace parvela::ui {

class DataGrid;

// A small window that lists every column of a grid, in the order they show, with a check for the
// ones that show: checking a column brings it back, clearing the check hides it. The last column
// that shows cannot be hidden.
class GridColumnChooser : public QDialog {
    Q_OBJECT
public:
    explicit GridColumnChooser(DataGrid &grid);

private:
    void fill();
    void showCheck(int column, bool shown);
    void columnChecked(int column, bool checked);

    DataGrid &m_grid;
    QListWidget *m_list;
};

} // namespace parvela::ui
