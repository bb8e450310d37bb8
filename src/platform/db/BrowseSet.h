#pragma once

#include "platform/db/ColumnStore.h"
#include "platform/db/RecordOrder.h"

#include <QElapsedTimer>
#include <QHash>
#include <QObject>
#include <QTimer>
#include <QVariantList>
#include <functional>
#include <memory>
#include <vector>

namespace parvela::db {

class BackgroundQuery;
struct BackgroundPiece;
class Database;
class RowSource;
class SchemaCatalog;
class SlicedFilter;
class SlicedSort;

// The fully loaded result of a SELECT (a list's browse query or its search), held in memory and
// never written back. It loads in short slices from the event loop, so the first rows show at
// once; a reopen cancels the load under way. Records are numbered for life (a record number
// stays valid while the set is open), and come in two orders: the data order (the result's order,
// where a mirrored insert goes before the current record; reports and export use it) and the view
// order (the data order filtered and sorted for the grid). After a save the list mirrors the
// stored row here by key, without reading the table again.
class BrowseSet : public QObject {
    Q_OBJECT
public:
    explicit BrowseSet(Database &database, QObject *parent = nullptr);
    ~BrowseSet() override;

    // Supplies kinds the driver does not tell (booleans on MariaDB). Optional.
    void setCatalog(SchemaCatalog *catalog) { m_catalog = catalog; }
    // How long one slice of the load may take, its rows placed in the view.
    void setSliceMilliseconds(int milliseconds) { m_sliceMs = milliseconds; }

    // Runs the statement (errors are thrown here) with the statement's own columns, without sort
    // or filters, loads a first slice at once and the rest from the event loop. Any load under way
    // is cancelled. SQLite steps the statement slice by slice on this connection. A MariaDB
    // statement runs on the background connection (the one of openInBackground), so this
    // connection is free for other statements during the load: the call waits only for what the
    // server sends first (the columns and a first piece of rows, or the failure), and the rest
    // join the set from the event loop as they arrive. Within a transaction of this connection the
    // statement runs here instead, its result taken whole before the call returns, so that it sees
    // what the transaction wrote. A failure while the rows are read comes as loadFailed, or is
    // thrown by what finishes the load (ensureLoaded and the calls that finish it first). A sort or
    // a filter set meanwhile applies to the rows loaded and to those still to come; the exact count
    // finishes the load first.
    void open(const QString &sql, const QVariantList &params = {});
    // Opens the set with a statement run on a connection of its own, off this thread: the call
    // returns at once, the set keeps the columns it had with the view's sort and column filters (so
    // a grid keeps its layout; the filter text is lifted) and the rows join as they arrive (once a
    // screen is full, every few slices' time), placed by that sort; an error of the statement
    // comes as loadFailed. A statement whose columns turn out to be others resets the set again,
    // without sort or filters. A further open of either kind cancels it (an interrupt on SQLite,
    // KILL QUERY on MariaDB). A sort or a filter asked for meanwhile does not wait either.
    void openInBackground(const QString &sql, const QVariantList &params = {});
    // Readies the connection of the background opens off this thread, so that the first one
    // starts at once (a list's search, as the person begins to type). Optional.
    void prepareBackground();
    void close();
    // Loads what is left now (waiting for a statement run in the background). Errors of a load
    // in the foreground are thrown; those of one in the background come as loadFailed.
    void ensureLoaded();
    bool isOpen() const { return m_open; }
    bool isLoading() const { return m_source != nullptr || m_backgroundLoading; }
    // Runs work once the load under way has brought its last row, or at once when nothing loads:
    // a record saved meanwhile is mirrored after any row of the load that may still show it as it
    // was. Work waiting for a load that is replaced, closed or fails is dropped, since the next
    // load reads the saved rows as they are.
    void whenLoaded(std::function<void()> work);
    QString sql() const { return m_sql; }

    int columnCount() const { return m_store.columnCount(); }
    QString columnName(int column) const { return m_store.column(column).name; }
    FieldKind columnKind(int column) const { return m_store.column(column).kind; }
    int columnIndex(const QString &name) const;

    // Records in the view (what the grid shows), loaded so far.
    int rowCount() const { return int(m_view.size()); }
    // Every record of the set: the load is finished first, so the count is exact.
    int recordCount();
    int recordAt(int viewRow) const { return m_view[std::size_t(viewRow)]; }
    int viewRowOf(int record) const;
    std::span<const int> dataOrder() const { return m_data.span(); }
    std::span<const int> viewOrder() const { return m_view.span(); }
    // Calls visit(record) for every record in data order, after finishing the load.
    void forEachRecord(const std::function<void(int record)> &visit);

    QVariant value(int record, int column) const { return m_store.value(record, column); }
    QVariant value(int record, const QString &column) const;
    bool isNull(int record, int column) const { return m_store.isNull(record, column); }
    const ColumnStore &store() const { return m_store; }

    int currentRecord() const { return m_current; }
    void setCurrentRecord(int record);

    // Typed sort of the view by a column's values (nulls first, equal values in data order); -1
    // gives back the data order. Rows still to come take their places as they arrive: in the
    // sort's order they cost a comparison each. A view of many rows is sorted in slices from the
    // event loop, keeping the data order until it is done (isSorting).
    void sortBy(int column, Qt::SortOrder order = Qt::AscendingOrder);
    bool isSorting() const { return m_sortInSlices != nullptr; }
    // Finishes a sort under way now.
    void completeSort();
    int sortColumn() const { return m_sortColumn; }
    Qt::SortOrder sortOrder() const { return m_sortOrder; }
    // Keeps in the view the records where any column's text holds the text, case ignored. The view
    // is reset with the rows found among the first ones looked at; when there are many rows, the
    // rest are looked at in slices from the event loop (isFiltering), in data order, and the rows
    // found join the view in its sort. Rows that arrive meanwhile are looked at after them; a new
    // filter, a reopen or a close replaces the filter under way.
    void setFilterText(const QString &text);
    QString filterText() const { return m_filter; }
    // Keeps in the view only the records whose column's text holds the text, case ignored; an
    // empty text lifts the column's filter. Column filters add to each other and to the filter
    // text; a reopen lifts them all (a background open keeps them).
    void setColumnFilter(int column, const QString &text);
    QString columnFilter(int column) const { return m_columnFilters.value(column); }
    bool isFiltering() const { return m_filterInSlices != nullptr && !m_filterStopped; }
    // Of the rows the filter under way (or stopped) has to look at, how many per mille it has looked at.
    int filterProgress() const;
    // Finishes the filter under way now.
    void completeFilter();
    // Stops the filter under way where it stands: the view keeps the rows found so far (those found
    // since the last placing join it now), the filters stay set, and the rows not looked at yet,
    // with those that arrive meanwhile, wait (isFilterStopped) until resumeFilter goes on with them
    // in slices. A new filter, a reopen or a close looks at every row again.
    void stopFilter();
    bool isFilterStopped() const { return m_filterStopped; }
    void resumeFilter();

    // The mirror of a saved row. Values are named by column (names not in the set are ignored).
    // An inserted record goes before the given record (the current one when -1) in both orders;
    // it shows even when the filter would hide it. Returns the new record's number.
    int insertRecord(const QVariantHash &values, int beforeRecord = -1);
    void updateRecord(int record, const QVariantHash &values);
    void removeRecord(int record);
    // The first record in data order whose column holds exactly the value, or -1.
    int findRecord(const QString &column, const QVariant &value);
    // The mirror by key: the record whose key column holds the key is changed or removed; the
    // record's number, or -1 (nothing done) when no record holds that key.
    int updateRecordByKey(const QString &keyColumn, const QVariant &key, const QVariantHash &values);
    int removeRecordByKey(const QString &keyColumn, const QVariant &key);

    std::size_t memoryBytes() const { return m_store.memoryBytes() + (m_data.capacity() + m_view.capacity()) * sizeof(int); }

    // Moves on whenever the records change: rows loaded, inserted, changed or removed, a reopen or
    // a close; a sort or a filter leaves it. What was worked out from the records is still true
    // while it stays the same.
    quint64 dataGeneration() const { return m_dataGeneration; }

signals:
    // Every row goes and the set starts over. With columnsKept the columns, the view's sort and
    // its column filters stay as they were (a background open of a set that had columns).
    void aboutToReset(bool columnsKept);
    void reset();
    void rowsAboutToBeInserted(int firstViewRow, int lastViewRow);
    void rowsInserted(int firstViewRow, int lastViewRow);
    void rowsAboutToBeRemoved(int firstViewRow, int lastViewRow);
    void rowsRemoved(int firstViewRow, int lastViewRow);
    void rowChanged(int viewRow);
    void layoutAboutToChange();
    void layoutChanged();
    void currentChanged(int record);
    void loadFinished();
    void loadFailed(const QString &message);
    // A filter in slices has ended: done, or stopped by stopFilter. (A reset that replaces it, by
    // another filter, a reopen or a close, says nothing more.)
    void filterFinished();
    // A stopped filter goes on in slices.
    void filterResumed();

private:
    bool readsAside() const;
    void startHere(const QString &sql, const QVariantList &params);
    void startAside(const QString &sql, const QVariantList &params);
    void clearRows();
    void loadSlice();
    void appendFromSource(int maxRows);
    bool fetchRows(int maxRows);
    void publishRows();
    void insertViewRows(int position, const std::vector<int> &records);
    void placeSorted(std::vector<int> records);
    static std::vector<int> mergedByPlaces(const std::vector<int> &old, const std::vector<int> &records,
                                           const std::function<bool(int, int)> &less);
    void finishLoad();
    void runAfterLoad(quint64 load);
    // Whether the load numbered so is still reading: signals sent on the way let listeners finish
    // it (a sort, a count) or replace it (a reopen), so every step after a signal asks.
    bool isLoadUnderWay(quint64 load) const;
    void takeBackgroundRows(bool wait);
    // A failure ends the load; it is thrown when failureThrown, else told by loadFailed.
    void applyPiece(BackgroundPiece &piece, quint64 load, bool failureThrown);
    void placeArrivedRows();
    void adoptColumns(const QList<StoreColumn> &columns);
    QList<StoreColumn> storeColumns() const;
    void rebuildView();
    // Sorts the view, which holds its records in data order.
    void sortView();
    // The records of the view in data order.
    std::vector<int> viewInDataOrder() const;
    // Records that join the view take their places in its sort (or go at its end).
    void showRows(std::vector<int> records);
    bool hasFilter() const { return !m_filter.isEmpty() || !m_columnFilters.isEmpty(); }
    void dropFilterInSlices();
    void filterSlice();
    bool placeFoundRows();
    void finishFilterInSlices();
    bool matchesFilter(int record) const;
    // The text the filters look in: empty for nulls and blobs.
    QString cellText(int record, int column) const;
    bool lessThan(int a, int b) const;
    // Whether a record goes before another in the view's sort.
    std::function<bool(int, int)> viewLess() const;
    void dropSortInSlices();
    void sortSlice();
    void finishSortInSlices();
    int sortedPosition(int record) const;
    // Writes the values into the record's columns, telling no one.
    void storeValues(int record, const QVariantHash &values);

    Database &m_database;
    SchemaCatalog *m_catalog = nullptr;
    ColumnStore m_store;
    std::unique_ptr<RowSource> m_source;
    std::unique_ptr<BackgroundQuery> m_background;   // made when readied or at the first background open
    std::vector<BackgroundPiece> m_waitingPieces;     // taken from it, not yet in the set
    quint64 m_backgroundJob = 0;
    bool m_backgroundLoading = false;
    bool m_failuresThrown = false;   // the background load was opened in the foreground
    QTimer m_sliceTimer;
    QTimer m_placeTimer;    // places rows of a background load that arrived since the last placing
    std::unique_ptr<SlicedSort> m_sortInSlices;   // the view's sort while it runs in slices
    QTimer m_sortTimer;
    std::unique_ptr<SlicedFilter> m_filterInSlices;   // the view's filter while it runs in slices or is stopped
    bool m_filterStopped = false;
    QTimer m_filterTimer;
    quint64 m_filterNumber = 0;      // moves on when a filter in slices starts or ends
    qint64 m_filterPlaceNs = 0;      // what placing the rows found took last time
    QElapsedTimer m_filterPlaced;    // since the rows found were last placed
    int m_sliceMs = 10;
    qint64 m_publishNs = 0;          // what placing the rows took last time
    QElapsedTimer m_lastPublished;   // since rows were last placed
    int m_publishedRows = 0;         // the records fetched before this one are placed
    bool m_placingMerges = false;    // rows of this load were merged into the view's sort
    QString m_sql;
    bool m_open = false;
    quint64 m_loadNumber = 0;   // moves on when a load starts, finishes or is dropped
    std::vector<std::pair<quint64, std::function<void()>>> m_afterLoad;   // by the load they wait for
    quint64 m_dataGeneration = 0;
    RecordOrder m_data;
    RecordOrder m_view;
    int m_current = -1;
    int m_sortColumn = -1;
    Qt::SortOrder m_sortOrder = Qt::AscendingOrder;
    QString m_filter;
    QHash<int, QString> m_columnFilters;   // by column
};

} // namespace parvela::db
