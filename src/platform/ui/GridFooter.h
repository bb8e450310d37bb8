#pragma once

#include <QWidget>

namespace parvela::ui {

class DataGrid;

// The row under a grid's cells that shows each column's summary. It draws its cells where the
// grid's header draws the columns, so it follows their widths, order, hiding and scrolling; the
// grid places it under its viewport. A right click on a cell opens the grid's footer menu.
class GridFooter : public QWidget {
    Q_OBJECT
public:
    explicit GridFooter(DataGrid &grid);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;

private:
    DataGrid &m_grid;
};

} // namespace parvela::ui
