#pragma once

#include <QFrame>
#include <QPointer>
#include <QTimer>

class QAbstractItemView;
class QProgressBar;

namespace parvela::db {
class BrowseSet;
}

namespace parvela::ui {

// While a grid's browse set filters its rows in slices, a bar at the foot of the grid's rows tells
// how far the filter has looked, with a "Detener" button. It shows once the filter has run for
// ShowAfterMs, so a short filter shows nothing. Meanwhile Esc pressed anywhere in the widget that
// holds the grid (its parent) stops the filter as the button does, instead of what Esc does there
// otherwise; a stopped filter leaves the rows found so far in the grid.
class GridFilterProgress : public QFrame {
    Q_OBJECT
public:
    static constexpr int ShowAfterMs = 300;

    GridFilterProgress(QAbstractItemView &grid, db::BrowseSet &set);
    ~GridFilterProgress() override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void followFilter();
    void showProgress();
    void place();
    bool isEscapeForTheGrid(QObject *watched, QEvent *event) const;

    QAbstractItemView &m_grid;
    QPointer<db::BrowseSet> m_set;
    QProgressBar *m_bar = nullptr;
    QTimer m_showing;
    QTimer m_tick;
    bool m_watchingKeys = false;
};

} // namespace parvela::ui
