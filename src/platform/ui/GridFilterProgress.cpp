/*
 * Floats a panel over a grid that follows its browse set's sliced filtering. followFilter runs on
 * every reset, finished filter and resumed filter, and picks one of three states. The panel is
 * either hidden, or shows progress with a bar and stop button (after ShowAfterMs unless already
 * visible, refreshed every TickMs), or shows the stopped state with note, resume and lift buttons
 * placed under the rows. While a filter runs, the panel filters the whole application's events to
 * turn plain Escape within the grid's holder into a stop. roomChanged reports when the room below
 * the rows appears or goes, and roomBelowTheRows gives its height.
 */
#include "platform/ui/GridFilterProgress.h"

#include "platform/db/BrowseSet.h"
#include "platform/text/Translate.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <algorithm>

namespace parvela::ui {

namespace {

constexpr int TickMs = 100;
constexpr int Margin = 4;

} // namespace

GridFilterProgress::GridFilterProgress(QAbstractItemView &grid, db::BrowseSet &set)
    : QFrame(&grid), m_grid(grid), m_set(&set)
{
    setObjectName(QStringLiteral("GridFilterProgress"));
    setFrameShape(QFrame::StyledPanel);
    setAutoFillBackground(true);
    m_bar = new QProgressBar(this);
    // %p is the percentage of this range, so a value of 250 reads as 25 %.
    m_bar->setRange(0, 1000);
    m_bar->setFormat(text::translate(QStringLiteral("Filtrando las filas: %p %")));
    const auto button = [this](const QString &caption, const QString &name, auto clicked) {
        auto *made = new QPushButton(caption, this);
        made->setObjectName(name);
        connect(made, &QPushButton::clicked, this, clicked);
        return made;
    };
    // What the set's buttons ask of it goes only while the set is there.
    const auto onSet = [this](void (db::BrowseSet::*action)()) {
        return [this, action] {
            if (m_set)
                (m_set->*action)();
        };
    };
    m_stop = button(text::translate(QStringLiteral("Detener")), QStringLiteral("GridFilterStop"), onSet(&db::BrowseSet::stopFilter));
    m_stoppedNote = new QLabel(text::translate(QStringLiteral("Filtro detenido: se muestran las filas halladas hasta ahora")), this);
    m_stoppedNote->setObjectName(QStringLiteral("GridFilterStoppedNote"));
    m_stoppedNote->setWordWrap(true);
    m_resume = button(text::translate(QStringLiteral("Continuar")), QStringLiteral("GridFilterResume"), onSet(&db::BrowseSet::resumeFilter));
    m_lift = button(text::translate(QStringLiteral("Quitar filtro")), QStringLiteral("GridFilterLift"), [this] { emit liftRequested(); });
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(Margin, Margin, Margin, Margin);
    row->addWidget(m_bar, 1);
    row->addWidget(m_stop);
    row->addWidget(m_stoppedNote, 1);
    row->addWidget(m_resume);
    row->addWidget(m_lift);
    // Starts hidden; only followFilter shows it.
    hide();

    m_showing.setSingleShot(true);
    connect(&m_showing, &QTimer::timeout, this, &GridFilterProgress::showProgress);
    connect(&m_tick, &QTimer::timeout, this, [this] {
        if (m_set)
            m_bar->setValue(m_set->filterProgress());
    });
    // Every filter in slices starts with a reset of the view, and ends with one or by saying so.
    connect(&set, &db::BrowseSet::reset, this, &GridFilterProgress::followFilter);
    connect(&set, &db::BrowseSet::filterFinished, this, &GridFilterProgress::followFilter);
    connect(&set, &db::BrowseSet::filterResumed, this, &GridFilterProgress::followFilter);
    m_grid.installEventFilter(this);
}

GridFilterProgress::~GridFilterProgress()
{
    if (m_watchingKeys)
        qApp->removeEventFilter(this);
}

// A filter that goes on after a stop shows its progress at once: the person asked for it.
void GridFilterProgress::followFilter()
{
    const bool filtering = m_set && m_set->isFiltering();
    // Keys are watched from the start of filtering, so Escape stops a filter even during the delay
    // before the panel shows.
    watchKeys(filtering);
    if (m_set && m_set->isFilterStopped()) {
        showStopped();
    } else if (filtering) {
        if (isVisible())
            showProgress();
        else
            m_showing.start(ShowAfterMs);
    } else {
        // Both timers stop so that neither a pending show nor a tick acts on a finished filter.
        m_showing.stop();
        m_tick.stop();
        hidePart();
    }
}

void GridFilterProgress::watchKeys(bool watch)
{
    // The guard keeps application-wide installs and removals paired, one each.
    if (watch == m_watchingKeys)
        return;
    m_watchingKeys = watch;
    if (watch)
        qApp->installEventFilter(this);
    else
        qApp->removeEventFilter(this);
}

void GridFilterProgress::showProgress()
{
    // The delayed show may fire after filtering has ended, and then does nothing.
    if (!m_set || !m_set->isFiltering())
        return;
    m_bar->setValue(m_set->filterProgress());
    showPart(false);
    m_tick.start(TickMs);
}

void GridFilterProgress::showStopped()
{
    m_showing.stop();
    m_tick.stop();
    showPart(true);
}

void GridFilterProgress::showPart(bool stopped)
{
    // roomChanged fires only when the note's visibility flips, which is when the room under the
    // rows changes.
    const bool roomBefore = showsStoppedNote();
    m_bar->setVisible(!stopped);
    m_stop->setVisible(!stopped);
    m_stoppedNote->setVisible(stopped);
    m_resume->setVisible(stopped);
    m_lift->setVisible(stopped);
    show();
    raise();
    // place runs after show because it returns at once while the panel is hidden.
    place();
    if (showsStoppedNote() != roomBefore)
        emit roomChanged();
}

void GridFilterProgress::hidePart()
{
    const bool roomBefore = showsStoppedNote();
    hide();
    if (roomBefore)
        emit roomChanged();
}

bool GridFilterProgress::showsStoppedNote() const
{
    return !isHidden() && !m_stoppedNote->isHidden();
}

int GridFilterProgress::roomBelowTheRows() const
{
    return showsStoppedNote() ? sizeFor(m_grid.viewport()->geometry()).height() + 2 * Margin : 0;
}

// As wide as the rows up to a readable width, and as high as the text needs at that width.
QSize GridFilterProgress::sizeFor(const QRect &rows) const
{
    // Example: rows 300 wide give 292; rows 1000 wide with a hint of 200 give 360.
    const int width = std::min(rows.width() - 2 * Margin, std::max(sizeHint().width(), 360));
    return {width, std::max(sizeHint().height(), hasHeightForWidth() ? heightForWidth(width) : 0)};
}

void GridFilterProgress::place()
{
    place(m_grid.viewport()->geometry());
}

// At the right of the rows: the bar over their foot, the note in the room under them.
void GridFilterProgress::place(const QRect &rows)
{
    if (isHidden())
        return;
    const QSize size = sizeFor(rows);
    // With rows whose bottom is at 399 and a panel 30 high, the progress panel's top is 365,
    // inside the rows, while the stopped panel's top is 404, below them.
    const int top = showsStoppedNote() ? rows.bottom() + 1 + Margin : rows.bottom() - Margin - size.height();
    setGeometry(rows.right() - Margin - size.width(), top, size.width(), size.height());
}

bool GridFilterProgress::isEscapeForTheGrid(QObject *watched, QEvent *event) const
{
    if (event->type() != QEvent::ShortcutOverride && event->type() != QEvent::KeyPress)
        return false;
    const auto *key = static_cast<QKeyEvent *>(event);
    if (key->key() != Qt::Key_Escape || key->modifiers() != Qt::NoModifier)
        return false;
    auto *widget = qobject_cast<QWidget *>(watched);
    // Escape anywhere under the grid's parent counts, not only in the grid itself.
    const QWidget *holder = m_grid.parentWidget() ? m_grid.parentWidget() : &m_grid;
    return widget && (widget == holder || holder->isAncestorOf(widget));
}

bool GridFilterProgress::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == &m_grid && event->type() == QEvent::Resize && isVisible())
        place();
    // Any other event, or any key while no filter runs, goes on as usual.
    if (!m_watchingKeys || !m_set || !m_set->isFiltering() || !isEscapeForTheGrid(watched, event))
        return QFrame::eventFilter(watched, event);
    // The override is taken, so that no shortcut of the window answers the key; the key stops.
    event->accept();
    if (event->type() == QEvent::KeyPress)
        m_set->stopFilter();
    return true;
}

} // namespace parvela::ui
