#pragma once

#include <QFrame>
#include <QPointer>
#include <QTimer>

class QAbstractItemView;
class QLabel;
class QProgressBar;
class QPushButton;

namespace parvela::db {
class BrowseSet;
}

namespace parvela::ui {

// While a grid's browse set filters its rows in slices, a bar at the foot of the grid's rows tells
// how far the filter has looked, with a "Detener" button. It shows once the filter has run for
// ShowAfterMs, so a short filter shows nothing. Meanwhile Esc pressed anywhere in the widget that
// holds the grid (its parent) stops the filter as the button does, instead of what Esc does there
// otherwise. A stopped filter leaves the rows found so far in the grid, and the bar then says so
// until the filter goes on ("Continuar"), is lifted ("Quitar filtro": liftRequested) or is
// replaced. The progress floats over the foot of the rows while it lasts; the note of a stopped
// filter stays, so the grid makes room for it under the rows (roomBelowTheRows, roomChanged).
class GridFilterProgress : public QFrame {
    Q_OBJECT
public:
    static constexpr int ShowAfterMs = 300;

    GridFilterProgress(QAbstractItemView &grid, db::BrowseSet &set);
    ~GridFilterProgress() override;

    // The height the grid keeps free under its rows for the note of a stopped filter, else 0.
    int roomBelowTheRows() const;
    // Places the bar over the foot of the rows, or the note in the room under them.
    void place(const QRect &rows);

signals:
    void liftRequested();
    void roomChanged();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void followFilter();
    void watchKeys(bool watch);
    void showProgress();
    void showStopped();
    // Shows the bar with the progress and its button, or the stopped filter's note and buttons.
    void showPart(bool stopped);
    void place();
    bool showsStoppedNote() const;
    void hidePart();
    QSize sizeFor(const QRect &rows) const;
    bool isEscapeForTheGrid(QObject *watched, QEvent *event) const;

    QAbstractItemView &m_grid;
    QPointer<db::BrowseSet> m_set;
    QProgressBar *m_bar = nullptr;
    QPushButton *m_stop = nullptr;
    QLabel *m_stoppedNote = nullptr;
    QPushButton *m_resume = nullptr;
    QPushButton *m_lift = nullptr;
    QTimer m_showing;
    QTimer m_tick;
    bool m_watchingKeys = false;
};

} // namespace parvela::ui
