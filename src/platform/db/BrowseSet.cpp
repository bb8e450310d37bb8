#include "platform/db/BrowseSet.h"

#include "platform/db/BackgroundQuery.h"
#include "platform/db/Database.h"
#include "platform/db/RowSource.h"
#include "platform/db/SlicedFilter.h"
#include "platform/db/SlicedSort.h"
#include "platform/db/TextCompare.h"
#include "platform/system/BackgroundRelease.h"

#include <algorithm>
#include <utility>

namespace parvela::db {

namespace {

constexpr int RowsPerFetch = 256;
// A view of up to this many rows is sorted at once; a larger one in slices from the event loop.
constexpr std::size_t RowsSortedAtOnce = 20000;
// Rows fetched join the view every this many slices' time.
constexpr int SlicesBetweenPlacings = 4;
// A filter looks at this many rows at once, however long they take; a set of more rows is
// filtered in slices from the event loop.
constexpr std::size_t RowsFilteredAtOnce = 4096;
// Until the view holds this many rows (a screen and more), the rows a filter finds join it every
// slice, and those of a background load as they arrive.
constexpr std::size_t RowsOfAFirstScreen = 200;
// Rows that take the window's thread a while to let go of are let go of on another thread.
constexpr int RowsReleasedInBackground = 4096;

} // namespace

BrowseSet::BrowseSet(Database &database, QObject *parent) : QObject(parent), m_database(database)
{
    m_sliceTimer.setSingleShot(true);
    m_sliceTimer.setInterval(0);
    connect(&m_sliceTimer, &QTimer::timeout, this, &BrowseSet::loadSlice);
    m_sortTimer.setSingleShot(true);
    m_sortTimer.setInterval(0);
    connect(&m_sortTimer, &QTimer::timeout, this, &BrowseSet::sortSlice);
    m_filterTimer.setSingleShot(true);
    m_filterTimer.setInterval(0);
    connect(&m_filterTimer, &QTimer::timeout, this, &BrowseSet::filterSlice);
    m_placeTimer.setSingleShot(true);
    connect(&m_placeTimer, &QTimer::timeout, this, &BrowseSet::publishRows);
}

BrowseSet::~BrowseSet()
{
    // The worker posts to this object: it stops before anything else goes.
    m_background.reset();
}

void BrowseSet::open(const QString &sql, const QVariantList &params)
{
    emit aboutToReset(false);
    clearRows();
    m_sortColumn = -1;
    m_filter.clear();
    m_columnFilters.clear();
    m_sql = sql;
    try {
        m_source = RowSource::start(m_database, m_catalog, sql, params);
        m_store.reset(m_source->columns());
        m_open = true;
    } catch (...) {
        emit reset();
        throw;
    }
    const quint64 load = m_loadNumber;
    emit reset();
    // A listener may have finished this load already (a grid bringing its sort back does), or
    // opened another statement.
    if (!isLoadUnderWay(load))
        return;
    appendFromSource(RowsPerFetch);
    if (isLoadUnderWay(load))
        m_sliceTimer.start();
}

void BrowseSet::openInBackground(const QString &sql, const QVariantList &params)
{
    const QList<StoreColumn> columns = storeColumns();
    // The columns stay, and with them the view's sort and column filters: only the rows start over.
    const bool columnsKept = !columns.isEmpty();
    const int sortColumn = m_sortColumn;
    const QHash<int, QString> columnFilters = m_columnFilters;
    emit aboutToReset(columnsKept);
    clearRows();
    m_sortColumn = columnsKept ? sortColumn : -1;
    m_filter.clear();
    m_columnFilters = columnsKept ? columnFilters : QHash<int, QString>();
    m_sql = sql;
    m_store.reset(columns);
    m_open = true;
    prepareBackground();
    m_backgroundJob = m_background->start(sql, params);
    m_backgroundLoading = true;
    emit reset();
}

void BrowseSet::prepareBackground()
{
    if (m_background)
        return;
    m_background = std::make_unique<BackgroundQuery>(m_database, [this] {
        QMetaObject::invokeMethod(this, [this] { takeBackgroundRows(false); }, Qt::QueuedConnection);
    });
}

QList<StoreColumn> BrowseSet::storeColumns() const
{
    QList<StoreColumn> columns;
    for (int c = 0; c < m_store.columnCount(); ++c)
        columns.append(m_store.column(c));
    return columns;
}

void BrowseSet::close()
{
    emit aboutToReset(false);
    clearRows();
    emit reset();
}

void BrowseSet::clearRows()
{
    ++m_loadNumber;
    m_afterLoad.clear();
    ++m_dataGeneration;
    m_sliceTimer.stop();
    m_placeTimer.stop();
    dropSortInSlices();
    dropFilterInSlices();
    m_source.reset();
    if (m_backgroundLoading)
        m_background->cancel();
    m_backgroundLoading = false;
    m_waitingPieces.clear();
    if (m_store.rowCount() >= RowsReleasedInBackground) {
        system::releaseInBackground(std::exchange(m_store, ColumnStore()));
        system::releaseInBackground(std::exchange(m_data, RecordOrder()));
        system::releaseInBackground(std::exchange(m_view, RecordOrder()));
    }
    m_store.reset({});
    m_publishedRows = 0;
    m_placingMerges = false;
    m_data = RecordOrder();
    m_view = RecordOrder();
    m_current = -1;
    m_open = false;
}

void BrowseSet::loadSlice()
{
    if (m_backgroundLoading) {
        takeBackgroundRows(false);
        return;
    }
    if (!m_source)
        return;
    const quint64 load = m_loadNumber;
    QElapsedTimer clock;
    clock.start();
    // The rows join the view every few slices, so that the grid measures and paints itself anew
    // that much less often. A slice that places them counts placing them in its time: it fetches
    // less by what placing took last time.
    const qint64 sliceNs = m_sliceMs * Q_INT64_C(1000000);
    // Rows that have to be merged into a sorted view cost the more the more wait: they are placed
    // every slice.
    const bool placing = m_placingMerges || !m_lastPublished.isValid()
                         || m_lastPublished.nsecsElapsed() >= SlicesBetweenPlacings * sliceNs;
    const qint64 fetchNs = placing ? std::max<qint64>(sliceNs - m_publishNs, sliceNs / 3) : sliceNs;
    bool more = true;
    try {
        do {
            more = fetchRows(RowsPerFetch);
        } while (more && clock.nsecsElapsed() < fetchNs);
    } catch (const DbError &error) {
        publishRows();
        emit loadFailed(error.message());
        return;
    }
    if (placing || !more) {
        const qint64 fetched = clock.nsecsElapsed();
        publishRows();
        m_publishNs = clock.nsecsElapsed() - fetched;
    }
    if (!isLoadUnderWay(load))
        return;
    if (more)
        m_sliceTimer.start();
    else
        finishLoad();
}

void BrowseSet::appendFromSource(int maxRows)
{
    const quint64 load = m_loadNumber;
    bool more = true;
    try {
        more = fetchRows(maxRows);
    } catch (...) {
        publishRows();
        throw;
    }
    publishRows();
    if (!more && isLoadUnderWay(load))
        finishLoad();
}

bool BrowseSet::fetchRows(int maxRows)
{
    try {
        return m_source->fetch(m_store, maxRows);
    } catch (...) {
        m_source.reset();
        throw;
    }
}

// Rows fetched and not yet placed join both orders, with one signal for them all. In a sorted
// view they take their places by the sort; rows that come in that order (as a statement ordered
// like the view gives them) are simply added at the end.
void BrowseSet::publishRows()
{
    m_placeTimer.stop();
    const int first = m_publishedRows;
    const int last = m_store.rowCount() - 1;
    m_publishedRows = m_store.rowCount();
    m_lastPublished.start();
    if (last < first)
        return;
    ++m_dataGeneration;
    // Filters set while a load goes on apply to the rows still to come; a filter under way looks
    // at them after the rows it has still to look at, so the view keeps the data order.
    std::vector<int> records;
    records.reserve(std::size_t(last - first + 1));
    for (int record = first; record <= last; ++record) {
        m_data.push_back(record);
        if (m_filterInSlices || !hasFilter() || matchesFilter(record))
            records.push_back(record);
    }
    if (m_filterInSlices)
        m_filterInSlices->append(records);
    else
        showRows(std::move(records));
}

void BrowseSet::showRows(std::vector<int> records)
{
    if (records.empty())
        return;
    if (m_sortColumn >= 0 && !m_sortInSlices)
        placeSorted(std::move(records));
    else
        insertViewRows(int(m_view.size()), records);
    if (m_current < 0 && !m_view.empty())
        setCurrentRecord(m_view.front());
}

void BrowseSet::insertViewRows(int position, const std::vector<int> &records)
{
    emit rowsAboutToBeInserted(position, position + int(records.size()) - 1);
    m_view.insert(m_view.begin() + position, records.begin(), records.end());
    emit rowsInserted(position, position + int(records.size()) - 1);
}

// New rows in a sorted view: one block where they all fall between the same two rows (the end,
// as a rule), else added at the end and merged into their places.
void BrowseSet::placeSorted(std::vector<int> records)
{
    const auto less = viewLess();
    if (!std::is_sorted(records.begin(), records.end(), less))
        std::stable_sort(records.begin(), records.end(), less);
    const auto at = std::upper_bound(m_view.begin(), m_view.end(), records.front(), less);
    const int position = int(at - m_view.begin());
    if (at == m_view.end() || less(records.back(), *at)) {
        insertViewRows(position, records);
        return;
    }
    m_placingMerges = true;
    const int end = int(m_view.size());
    insertViewRows(end, records);
    emit layoutAboutToChange();
    m_view = mergedByPlaces(std::vector<int>(m_view.begin(), m_view.begin() + end), records, less);
    emit layoutChanged();
}

// A few sorted records among many: each one's place is searched for from the last one's, in steps
// that double and then by halves, and the many move to the merged order in blocks, so the merge
// costs a few comparisons per new record, not one per record already shown. New records go after
// equal old ones.
std::vector<int> BrowseSet::mergedByPlaces(const std::vector<int> &old, const std::vector<int> &records,
                                           const std::function<bool(int, int)> &less)
{
    std::vector<int> merged;
    merged.reserve(old.size() + records.size());
    auto from = old.begin();
    for (int record : records) {
        // Everything before low goes before the record; high is the end or goes after it.
        auto low = from, high = from;
        for (std::ptrdiff_t step = 1; high != old.end() && !less(record, *high); step *= 2) {
            low = high + 1;
            high = old.end() - low > step ? low + step : old.end();
        }
        const auto at = std::upper_bound(low, high, record, less);
        merged.insert(merged.end(), from, at);
        merged.push_back(record);
        from = at;
    }
    merged.insert(merged.end(), from, old.end());
    return merged;
}

bool BrowseSet::isLoadUnderWay(quint64 load) const
{
    return (m_source || m_backgroundLoading) && load == m_loadNumber;
}

void BrowseSet::finishLoad()
{
    const quint64 finished = m_loadNumber++;
    m_sliceTimer.stop();
    m_source.reset();
    m_backgroundLoading = false;
    emit loadFinished();
    runAfterLoad(finished);
}

void BrowseSet::whenLoaded(std::function<void()> work)
{
    if (isLoading())
        m_afterLoad.emplace_back(m_loadNumber, std::move(work));
    else
        work();
}

// What waited for the load that finished runs, in the order it came; what waited for a load that
// was dropped goes.
void BrowseSet::runAfterLoad(quint64 load)
{
    auto waiting = std::exchange(m_afterLoad, {});
    for (auto &[waitedFor, work] : waiting) {
        if (waitedFor == load)
            work();
    }
}

void BrowseSet::ensureLoaded()
{
    m_sliceTimer.stop();
    while (m_backgroundLoading)
        takeBackgroundRows(true);
    while (m_source)
        appendFromSource(64 * RowsPerFetch);
}

// Pieces of the background statement join the set; without wait, for one slice at most and the
// rest from the event loop. Every call takes what has arrived since the last: the worker calls for
// a turn only when pieces come to an empty queue, and this turn may be the one it called for even
// while pieces taken before still wait. A piece leaves the waiting ones before it joins, so a
// listener that finishes the load meanwhile finds none twice.
void BrowseSet::takeBackgroundRows(bool wait)
{
    if (!m_backgroundLoading)
        return;
    const quint64 load = m_loadNumber;
    for (BackgroundPiece &piece : m_background->take(m_backgroundJob, wait && m_waitingPieces.empty()))
        m_waitingPieces.push_back(std::move(piece));
    QElapsedTimer clock;
    clock.start();
    while (!m_waitingPieces.empty()) {
        BackgroundPiece piece = std::move(m_waitingPieces.front());
        m_waitingPieces.erase(m_waitingPieces.begin());
        applyPiece(piece, load);
        if (!isLoadUnderWay(load))
            return;   // finished, failed or replaced: the pieces were dropped with it
        if (!wait && clock.elapsed() >= m_sliceMs && !m_waitingPieces.empty()) {
            m_sliceTimer.start();
            break;
        }
    }
    placeArrivedRows();
}

// Rows that arrived join the view at once while it shows less than a screen, else every few
// slices' time, as those of a load in the foreground do: the grid measures and paints itself anew
// that much less often, and the rows of several pieces are placed in the view's sort together.
void BrowseSet::placeArrivedRows()
{
    if (m_publishedRows == m_store.rowCount())
        return;
    const qint64 placingNs = SlicesBetweenPlacings * m_sliceMs * Q_INT64_C(1000000);
    const qint64 waitNs = m_view.size() < RowsOfAFirstScreen || !m_lastPublished.isValid()
                              ? 0
                              : placingNs - m_lastPublished.nsecsElapsed();
    if (waitNs <= 0)
        publishRows();
    else if (!m_placeTimer.isActive())
        m_placeTimer.start(int((waitNs + 999999) / 1000000));
}

void BrowseSet::applyPiece(BackgroundPiece &piece, quint64 load)
{
    if (piece.columns)
        adoptColumns(*piece.columns);
    if (piece.rows && isLoadUnderWay(load))
        m_store.appendRows(*piece.rows);
    if (!piece.finished || !isLoadUnderWay(load))
        return;
    // The rows not yet placed join the view before the end is told.
    publishRows();
    if (!isLoadUnderWay(load))
        return;
    if (piece.error.isEmpty()) {
        finishLoad();
        return;
    }
    ++m_loadNumber;
    m_backgroundLoading = false;
    emit loadFailed(piece.error);
}

// The statement's own columns replace those kept from before when they are not the same ones.
void BrowseSet::adoptColumns(const QList<StoreColumn> &columns)
{
    bool same = columns.size() == m_store.columnCount();
    for (int c = 0; same && c < columns.size(); ++c)
        same = columns[c].name.compare(m_store.column(c).name, Qt::CaseInsensitive) == 0;
    if (same)
        return;
    emit aboutToReset(false);
    ++m_dataGeneration;
    m_placeTimer.stop();
    m_store.reset(columns);
    m_publishedRows = 0;
    dropSortInSlices();
    dropFilterInSlices();
    m_data.clear();
    m_view.clear();
    m_current = -1;
    m_sortColumn = -1;
    m_filter.clear();
    m_columnFilters.clear();
    emit reset();
}

int BrowseSet::columnIndex(const QString &name) const
{
    for (int c = 0; c < m_store.columnCount(); ++c) {
        if (m_store.column(c).name.compare(name, Qt::CaseInsensitive) == 0)
            return c;
    }
    return -1;
}

QVariant BrowseSet::value(int record, const QString &column) const
{
    const int c = columnIndex(column);
    return c < 0 ? QVariant() : m_store.value(record, c);
}

int BrowseSet::recordCount()
{
    ensureLoaded();
    return int(m_data.size());
}

int BrowseSet::viewRowOf(int record) const
{
    const auto it = std::find(m_view.begin(), m_view.end(), record);
    return it == m_view.end() ? -1 : int(it - m_view.begin());
}

void BrowseSet::forEachRecord(const std::function<void(int)> &visit)
{
    ensureLoaded();
    for (int record : m_data)
        visit(record);
}

void BrowseSet::setCurrentRecord(int record)
{
    if (record == m_current)
        return;
    m_current = record;
    emit currentChanged(record);
}

// ---- sorting and filtering ------------------------------------------------------------------

bool BrowseSet::lessThan(int a, int b) const
{
    const int c = m_sortColumn;
    const bool nullA = m_store.isNull(a, c), nullB = m_store.isNull(b, c);
    bool less = false;
    if (nullA || nullB) {
        less = nullA && !nullB;
    } else {
        switch (m_store.column(c).kind) {
        case FieldKind::Text:
        case FieldKind::Memo:
            less = compareTextNoCase(m_store.pool(c).bytes(m_store.textId(a, c)),
                                     m_store.pool(c).bytes(m_store.textId(b, c)))
                   < 0;
            break;
        case FieldKind::Float:
        case FieldKind::Money:
            less = m_store.number(a, c) < m_store.number(b, c);
            break;
        case FieldKind::Blob:
            less = false;
            break;
        default:
            less = m_store.integer(a, c) < m_store.integer(b, c);
        }
    }
    return less;
}

std::function<bool(int, int)> BrowseSet::viewLess() const
{
    // Descending keeps equal values in data order too.
    if (m_sortOrder == Qt::AscendingOrder)
        return [this](int a, int b) { return lessThan(a, b); };
    return [this](int a, int b) { return lessThan(b, a); };
}

// The view anew from the data order for the filters in force. With a filter the first rows are
// looked at now and the rest, when there are many, in slices from the event loop; what is found
// is sorted as sortView does.
void BrowseSet::rebuildView()
{
    dropSortInSlices();
    dropFilterInSlices();
    std::vector<int> records(m_data.begin(), m_data.end());
    if (hasFilter()) {
        auto filter = std::make_unique<SlicedFilter>(std::move(records), [this](int record) { return matchesFilter(record); });
        filter->run(m_sliceMs * Q_INT64_C(1000000), RowsFilteredAtOnce);
        records = filter->takeFound();
        if (!filter->isDone()) {
            m_filterInSlices = std::move(filter);
            ++m_filterNumber;
            m_filterPlaceNs = 0;
            m_filterPlaced.start();
            m_filterTimer.start();
        }
    }
    m_view = records;
    sortView();
}

// The view in its sort: at once for a short view, else in slices (until then the view keeps the
// data order).
void BrowseSet::sortView()
{
    if (m_sortColumn < 0 || m_view.size() < 2)
        return;
    if (m_view.size() <= RowsSortedAtOnce) {
        std::stable_sort(m_view.begin(), m_view.end(), viewLess());
        return;
    }
    m_sortInSlices = std::make_unique<SlicedSort>(std::vector<int>(m_view.begin(), m_view.end()), viewLess());
    m_sortTimer.start();
}

std::vector<int> BrowseSet::viewInDataOrder() const
{
    // The view holds records of the data order only: as many means the same ones.
    if (m_view.size() == m_data.size())
        return std::vector<int>(m_data.begin(), m_data.end());
    std::vector<char> shown(std::size_t(m_store.rowCount()), 0);
    for (int record : m_view)
        shown[std::size_t(record)] = 1;
    std::vector<int> records;
    records.reserve(m_view.size());
    for (int record : m_data) {
        if (shown[std::size_t(record)])
            records.push_back(record);
    }
    return records;
}

void BrowseSet::dropFilterInSlices()
{
    m_filterTimer.stop();
    if (m_filterInSlices)
        ++m_filterNumber;
    m_filterInSlices.reset();
    m_filterStopped = false;
}

// One slice of a filter in slices. The rows found join the view every few slices' time, as those
// of a load do, and every slice while the view is shorter than a screen; a slice that places them
// counts placing them in its time: it looks at rows for less by what placing took last time.
void BrowseSet::filterSlice()
{
    if (!isFiltering())
        return;
    QElapsedTimer clock;
    clock.start();
    const qint64 sliceNs = m_sliceMs * Q_INT64_C(1000000);
    const bool placing =
        m_view.size() < RowsOfAFirstScreen || m_filterPlaced.nsecsElapsed() >= SlicesBetweenPlacings * sliceNs;
    m_filterInSlices->run(placing ? std::max(sliceNs - m_filterPlaceNs, sliceNs / 3) : sliceNs);
    const bool done = m_filterInSlices->isDone();
    if (!placing && !done) {
        m_filterTimer.start();
        return;
    }
    const qint64 looked = clock.nsecsElapsed();
    if (!placeFoundRows())
        return;
    m_filterPlaceNs = clock.nsecsElapsed() - looked;
    m_filterPlaced.start();
    if (done)
        finishFilterInSlices();
    else
        m_filterTimer.start();
}

// The rows found and not yet placed join the view. False when a listener told of them replaced,
// ended or stopped the filter.
bool BrowseSet::placeFoundRows()
{
    const quint64 filter = m_filterNumber;
    showRows(m_filterInSlices->takeFound());
    return filter == m_filterNumber && !m_filterStopped;
}

// The rows found and not yet placed join the view, and the filter says it has ended.
void BrowseSet::finishFilterInSlices()
{
    if (!placeFoundRows())
        return;
    dropFilterInSlices();
    emit filterFinished();
}

int BrowseSet::filterProgress() const
{
    if (!m_filterInSlices || m_filterInSlices->size() == 0)
        return 0;
    return int(m_filterInSlices->examined() * 1000 / m_filterInSlices->size());
}

void BrowseSet::completeFilter()
{
    if (!isFiltering())
        return;
    m_filterInSlices->runToEnd();
    finishFilterInSlices();
}

// The filter keeps its place, and the rows that arrive meanwhile wait behind it, so that it can go
// on from there.
void BrowseSet::stopFilter()
{
    if (!isFiltering())
        return;
    if (m_filterInSlices->isDone()) {
        finishFilterInSlices();
        return;
    }
    m_filterTimer.stop();
    if (!placeFoundRows())
        return;
    m_filterStopped = true;
    emit filterFinished();
}

void BrowseSet::resumeFilter()
{
    if (!m_filterStopped)
        return;
    m_filterStopped = false;
    m_filterPlaceNs = 0;
    m_filterPlaced.start();
    m_filterTimer.start();
    emit filterResumed();
}

void BrowseSet::dropSortInSlices()
{
    m_sortTimer.stop();
    m_sortInSlices.reset();
}

// One slice of a sort in slices. Once it is done, the next turn merges in the rows that joined the
// view meanwhile (at its end) and gives the view the new order, so that the last slice of sorting
// and the views' new layout are not one long turn.
void BrowseSet::sortSlice()
{
    if (!m_sortInSlices)
        return;
    if (m_sortInSlices->isDone()) {
        finishSortInSlices();
        return;
    }
    m_sortInSlices->run(m_sliceMs);
    m_sortTimer.start();
}

void BrowseSet::completeSort()
{
    if (m_sortInSlices)
        finishSortInSlices();
}

void BrowseSet::finishSortInSlices()
{
    m_sortTimer.stop();
    const auto less = viewLess();
    while (!m_sortInSlices->run(1000)) {
    }
    const std::size_t sortedCount = m_sortInSlices->size();
    std::vector<int> view = m_sortInSlices->take();
    m_sortInSlices.reset();
    const std::size_t oldCount = view.size();
    view.insert(view.end(), m_view.begin() + std::ptrdiff_t(sortedCount), m_view.end());
    std::stable_sort(view.begin() + std::ptrdiff_t(oldCount), view.end(), less);
    std::inplace_merge(view.begin(), view.begin() + std::ptrdiff_t(oldCount), view.end(), less);
    emit layoutAboutToChange();
    m_view = view;
    emit layoutChanged();
}

QString BrowseSet::cellText(int record, int column) const
{
    if (m_store.isNull(record, column))
        return QString();
    switch (m_store.column(column).kind) {
    case FieldKind::Blob:
        return QString();
    case FieldKind::DateTime:
        return m_store.value(record, column).toDateTime().toString(QStringLiteral("dd/MM/yyyy HH:mm:ss"));
    case FieldKind::Float:
    case FieldKind::Money:
        return QString::number(m_store.number(record, column), 'g', 15);
    default:
        return m_store.value(record, column).toString();
    }
}

bool BrowseSet::matchesFilter(int record) const
{
    for (auto it = m_columnFilters.cbegin(); it != m_columnFilters.cend(); ++it) {
        if (!cellText(record, it.key()).contains(it.value(), Qt::CaseInsensitive))
            return false;
    }
    if (m_filter.isEmpty())
        return true;
    for (int c = 0; c < m_store.columnCount(); ++c) {
        if (cellText(record, c).contains(m_filter, Qt::CaseInsensitive))
            return true;
    }
    return false;
}

// The rows in view take the new order; a filter under way goes on, its rows joining in the new sort.
void BrowseSet::sortBy(int column, Qt::SortOrder order)
{
    emit layoutAboutToChange();
    m_sortColumn = column < m_store.columnCount() ? column : -1;
    m_sortOrder = order;
    dropSortInSlices();
    m_view = viewInDataOrder();
    sortView();
    emit layoutChanged();
}

void BrowseSet::setFilterText(const QString &text)
{
    emit aboutToReset(false);
    m_filter = text;
    rebuildView();
    emit reset();
}

void BrowseSet::setColumnFilter(int column, const QString &text)
{
    if (column < 0 || column >= m_store.columnCount() || columnFilter(column) == text)
        return;
    emit aboutToReset(false);
    if (text.isEmpty())
        m_columnFilters.remove(column);
    else
        m_columnFilters.insert(column, text);
    rebuildView();
    emit reset();
}

// ---- the mirror -----------------------------------------------------------------------------

int BrowseSet::sortedPosition(int record) const
{
    const auto it = std::upper_bound(m_view.begin(), m_view.end(), record, [this](int a, int b) {
        return m_sortOrder == Qt::AscendingOrder ? lessThan(a, b) : lessThan(b, a);
    });
    return int(it - m_view.begin());
}

int BrowseSet::insertRecord(const QVariantHash &values, int beforeRecord)
{
    ensureLoaded();
    completeSort();
    const int record = m_store.addRow();
    m_publishedRows = m_store.rowCount();
    storeValues(record, values);
    const int before = beforeRecord >= 0 ? beforeRecord : m_current;
    const auto dataIt = std::find(m_data.begin(), m_data.end(), before);
    m_data.insert(dataIt, record);
    int position = int(m_view.size());
    if (m_sortColumn >= 0) {
        position = sortedPosition(record);
    } else if (const int at = viewRowOf(before); at >= 0) {
        position = at;
    }
    emit rowsAboutToBeInserted(position, position);
    m_view.insert(m_view.begin() + position, record);
    emit rowsInserted(position, position);
    setCurrentRecord(record);
    return record;
}

void BrowseSet::storeValues(int record, const QVariantHash &values)
{
    ++m_dataGeneration;
    for (auto it = values.begin(); it != values.end(); ++it) {
        const int c = columnIndex(it.key());
        if (c >= 0)
            m_store.setValue(record, c, it.value());
    }
}

void BrowseSet::updateRecord(int record, const QVariantHash &values)
{
    storeValues(record, values);
    if (const int row = viewRowOf(record); row >= 0)
        emit rowChanged(row);
}

void BrowseSet::removeRecord(int record)
{
    ensureLoaded();
    completeSort();
    const auto dataIt = std::find(m_data.begin(), m_data.end(), record);
    if (dataIt == m_data.end())
        return;
    ++m_dataGeneration;
    m_data.erase(dataIt);
    if (m_filterInSlices)
        m_filterInSlices->forget(record);
    const int row = viewRowOf(record);
    if (row >= 0) {
        emit rowsAboutToBeRemoved(row, row);
        m_view.erase(m_view.begin() + row);
        emit rowsRemoved(row, row);
    }
    if (m_current == record) {
        if (m_view.empty())
            setCurrentRecord(-1);
        else
            setCurrentRecord(m_view[std::size_t(std::min(std::max(row, 0), int(m_view.size()) - 1))]);
    }
}

int BrowseSet::updateRecordByKey(const QString &keyColumn, const QVariant &key, const QVariantHash &values)
{
    const int record = findRecord(keyColumn, key);
    if (record >= 0)
        updateRecord(record, values);
    return record;
}

int BrowseSet::removeRecordByKey(const QString &keyColumn, const QVariant &key)
{
    const int record = findRecord(keyColumn, key);
    if (record >= 0)
        removeRecord(record);
    return record;
}

int BrowseSet::findRecord(const QString &column, const QVariant &value)
{
    ensureLoaded();
    const int c = columnIndex(column);
    if (c < 0)
        return -1;
    const FieldKind kind = m_store.column(c).kind;
    const QVariant typed = toFieldValue(kind, value);
    if (typed.isNull())
        return -1;
    if (isTextKind(kind)) {
        // A pool that stopped looking for repeats may hold the text under several numbers (a
        // key removed and given again), so the texts themselves are compared.
        const QByteArray wanted = typed.toString().toUtf8();
        const TextPool &pool = m_store.pool(c);
        if (pool.find(wanted) == TextPool::NotFound)
            return -1;
        for (int record : m_data) {
            if (!m_store.isNull(record, c) && pool.bytes(m_store.textId(record, c)) == wanted)
                return record;
        }
        return -1;
    }
    for (int record : m_data) {
        if (!m_store.isNull(record, c) && m_store.value(record, c) == typed)
            return record;
    }
    return -1;
}

} // namespace parvela::db
