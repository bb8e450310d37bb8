// The browse set and its model: a sliced load whose count is exact, a reopen that cancels a load,
// typed sorting, the filter (in slices: the rows and order of the filter done in one go, stopped,
// replaced, with saves meanwhile), and the mirror of saved rows with selection kept, on both back ends;
// on MariaDB, rows the server holds back hold neither the open nor the window's connection.
#include "platform/db/BrowseModel.h"
#include "platform/db/BrowseSet.h"
#include "platform/db/SchemaCatalog.h"
#include "support/BackEnds.h"

#include <QAbstractItemModelTester>
#include <QDeadlineTimer>
#include <QSignalSpy>
#include <QTest>
#include <optional>
#include <string_view>

using namespace parvela;
using namespace parvela::db;

namespace {

void createJournal(Database &db, int rows)
{
    const bool maria = db.dialect().isMariaDb();
    db.execute(QStringLiteral("CREATE TABLE Diario (ID VARCHAR(12) NOT NULL PRIMARY KEY, Fecha DATETIME, "
                              "Importe DOUBLE, Nombre VARCHAR(50), Punteado %1, N INTEGER)")
                   .arg(maria ? "TINYINT(1)" : "BIT"));
    db.beginTransaction();
    for (int i = 0; i < rows; ++i) {
        db.execute("INSERT INTO Diario (ID, Fecha, Importe, Nombre, Punteado, N) VALUES (?, ?, ?, ?, ?, ?)",
                   {QStringLiteral("K%1").arg(i, 6, 10, QLatin1Char('0')), QDate(2020, 1, 1).addDays(i % 900),
                    (i % 7) * 10.5 - 20, QStringLiteral("Tienda %1").arg(i % 13), i % 2, i});
    }
    db.commit();
}

// Whether the view runs by the column's text, descending or ascending, equal texts in data order.
bool viewIsSortedByText(const BrowseSet &set, const QString &column, Qt::SortOrder order)
{
    const int c = set.columnIndex(column);
    for (int row = 1; row < set.rowCount(); ++row) {
        const int a = set.recordAt(row - 1), b = set.recordAt(row);
        const int compared = set.value(a, c).toString().compare(set.value(b, c).toString(), Qt::CaseInsensitive);
        if ((order == Qt::AscendingOrder ? compared > 0 : compared < 0) || (compared == 0 && a > b))
            return false;
    }
    return true;
}

std::vector<int> viewRecords(const BrowseSet &set)
{
    return std::vector<int>(set.viewOrder().begin(), set.viewOrder().end());
}

// A filter on a column, or on every column when none is named.
void applyFilter(BrowseSet &set, const QString &column, const QString &text)
{
    if (column.isEmpty())
        set.setFilterText(text);
    else
        set.setColumnFilter(set.columnIndex(column), text);
}

// The set with every row of the statement, sorted, and filtered in one go: slices long enough for
// the whole filter and sort at once.
std::vector<int> filteredInOneGo(Database &db, const QString &sql, const QString &sortColumn, Qt::SortOrder order,
                                 const QString &column, const QString &text)
{
    BrowseSet set(db);
    set.setSliceMilliseconds(600000);
    set.open(sql);
    set.ensureLoaded();
    if (!sortColumn.isEmpty())
        set.sortBy(set.columnIndex(sortColumn), order);
    applyFilter(set, column, text);
    return set.isFiltering() ? std::vector<int>{} : viewRecords(set);
}

// 12,000 rows of the statement loaded whole, filters run in slices of no time, the model's signals
// checked.
struct LoadedJournal {
    LoadedJournal(const char *tag, const QString &statement) : scratch(testing::backEnds().first(), tag), sql(statement)
    {
        createJournal(scratch.database(), 12000);
        set.setSliceMilliseconds(0);
        set.open(sql);
        set.ensureLoaded();
    }
    Database &db() { return scratch.database(); }

    testing::ScratchDatabase scratch;
    QString sql;
    BrowseSet set{scratch.database()};
    BrowseModel model{set};
    QAbstractItemModelTester tester{&model, QAbstractItemModelTester::FailureReportingMode::QtTest};
    QSignalSpy finished{&set, &BrowseSet::filterFinished};
};

void runWhileFiltering(BrowseSet &set)
{
    while (set.isFiltering() || set.isLoading())
        QCoreApplication::processEvents();
}

// Opens the set in small slices and lets 6,000 rows in; the rest still arrive, or are loaded too.
void openWithRowsArriving(BrowseSet &set, const QString &sql, bool stillArriving)
{
    set.setSliceMilliseconds(0);
    set.open(sql);
    while (set.isLoading() && set.rowCount() < 6000)
        QCoreApplication::processEvents();
    if (!stillArriving)
        set.ensureLoaded();
}

QList<QVariant> columnInViewOrder(const BrowseSet &set, int column)
{
    QList<QVariant> values;
    for (int row = 0; row < set.rowCount(); ++row)
        values.append(set.value(set.recordAt(row), column));
    return values;
}

} // namespace

class TestBrowseSet : public QObject {
    Q_OBJECT
private slots:
    void loadsInSlicesWithExactCount_data() { testing::addBackEndRows(); }
    void loadsInSlicesWithExactCount();
    void rowsJoinOnceWhenPlacedLater_data() { testing::addBackEndRows(); }
    void rowsJoinOnceWhenPlacedLater();
    void reopenCancelsTheLoad_data() { testing::addBackEndRows(); }
    void reopenCancelsTheLoad();
    void kindsAndBoundParameters_data() { testing::addBackEndRows(); }
    void kindsAndBoundParameters();
    void typedSort_data();
    void typedSort();
    void sortKeepsSelectionOnTheRecord();
    void sortHoldsWhileRowsArrive_data() { testing::addBackEndRows(); }
    void sortHoldsWhileRowsArrive();
    void largeSortRunsInSlices();
    void filterIgnoresCase();
    void slicedFilterEqualsOneGo_data();
    void slicedFilterEqualsOneGo();
    void stoppedFilterKeepsTheRowsFound_data();
    void stoppedFilterKeepsTheRowsFound();
    void newFilterReplacesTheOneUnderWay();
    void savesWhileFilteringKeepTheView();
    void mirrorWithoutSql_data() { testing::addBackEndRows(); }
    void mirrorWithoutSql();
    void badStatementIsThrown_data() { testing::addBackEndRows(); }
    void badStatementIsThrown();
    void rowsHeldBackOnTheServer_data();
    void rowsHeldBackOnTheServer();
    void openWithinATransactionSeesItsRows_data() { testing::addBackEndRows(); }
    void openWithinATransactionSeesItsRows();
    void cellsReadBackAsStored_data() { testing::addBackEndRows(); }
    void cellsReadBackAsStored();
    void keyGivenAgainIsFound();
    void dataGenerationMovesWithTheRecords_data();
    void dataGenerationMovesWithTheRecords();
};

void TestBrowseSet::loadsInSlicesWithExactCount()
{
    testing::ScratchDatabase scratch(testing::currentBackEnd(), "slices");
    Database &db = scratch.database();
    createJournal(db, 3000);
    BrowseSet set(db);
    BrowseModel model(set);
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    QSignalSpy finished(&set, &BrowseSet::loadFinished);
    set.setSliceMilliseconds(0);
    set.open("SELECT * FROM Diario ORDER BY ID DESC");
    // The first rows are there at once, the rest come from the event loop.
    QVERIFY(set.isLoading());
    QVERIFY(model.rowCount() > 0);
    QVERIFY(model.rowCount() < 3000);
    QCOMPARE(set.currentRecord(), 0);
    QVERIFY(finished.wait(10000));
    QCOMPARE(model.rowCount(), 3000);
    QCOMPARE(model.data(model.index(0, 0)).toString(), QStringLiteral("K002999"));
    set.open("SELECT * FROM Diario WHERE N < 1000");
    QCOMPARE(set.recordCount(), 1000);   // exact: finishes the load first
    QCOMPARE(model.rowCount(), 1000);
}

// Slices fetch rows that join the view a few slices later: each row joins once, in its place,
// whether the load ends from the event loop or is finished at once while some wait.
void TestBrowseSet::rowsJoinOnceWhenPlacedLater()
{
    testing::ScratchDatabase scratch(testing::currentBackEnd(), "placings");
    Database &db = scratch.database();
    createJournal(db, 40000);
    BrowseSet set(db);
    BrowseModel model(set);
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    // Long slices end the load in one that does not place rows by its time; short ones leave
    // rows waiting to be finished at once.
    for (const auto &[sliceMs, finishAtOnce] : {std::pair(50, false), std::pair(2, true)}) {
        set.setSliceMilliseconds(sliceMs);
        set.open("SELECT * FROM Diario ORDER BY ID DESC");
        bool sawWaitingRows = false;
        QDeadlineTimer deadline(30000);
        while (set.isLoading() && !(finishAtOnce && sawWaitingRows) && !deadline.hasExpired()) {
            QCoreApplication::processEvents();
            sawWaitingRows = sawWaitingRows || set.store().rowCount() > set.rowCount();
        }
        QVERIFY2(!deadline.hasExpired(), "rows that arrived were left waiting");
        set.ensureLoaded();
        QCOMPARE(set.rowCount(), 40000);
        QCOMPARE(model.rowCount(), 40000);
        for (int row = 0; row < set.rowCount(); ++row)
            QCOMPARE(set.recordAt(row), row);   // the statement's order, every record once
        if (finishAtOnce && !sawWaitingRows)
            qInfo("every slice placed its rows: the machine was too slow to see rows wait");
    }
}

void TestBrowseSet::reopenCancelsTheLoad()
{
    testing::ScratchDatabase scratch(testing::currentBackEnd(), "reopen");
    Database &db = scratch.database();
    createJournal(db, 3000);
    BrowseSet set(db);
    BrowseModel model(set);
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    set.setSliceMilliseconds(0);
    set.open("SELECT * FROM Diario");
    QVERIFY(set.isLoading());
    // Work waiting for a load runs once its last row is in; the work of a replaced load is dropped.
    QStringList ran;
    set.whenLoaded([&] { ran << QStringLiteral("replaced"); });
    QSignalSpy finished(&set, &BrowseSet::loadFinished);
    set.open("SELECT * FROM Diario WHERE N >= ?", {500});
    QVERIFY(set.isLoading());
    set.whenLoaded([&] { ran << QString::number(set.rowCount()); });
    QVERIFY(finished.wait(10000));
    QTest::qWait(20);
    QCOMPARE(finished.size(), 1);
    QCOMPARE(ran, QStringList{"2500"});
    set.whenLoaded([&] { ran << QStringLiteral("at once"); });
    QCOMPARE(ran, (QStringList{"2500", "at once"}));
    QCOMPARE(set.recordCount(), 2500);
    for (int row = 0; row < set.rowCount(); ++row)
        QVERIFY(set.value(set.recordAt(row), "N").toInt() >= 500);
}

void TestBrowseSet::kindsAndBoundParameters()
{
    testing::ScratchDatabase scratch(testing::currentBackEnd(), "kinds");
    Database &db = scratch.database();
    createJournal(db, 0);
    const QStringList names{"O'Brien", "back\\slash", "100%", "a_b", "plain"};
    for (int i = 0; i < names.size(); ++i)
        db.execute("INSERT INTO Diario (ID, Nombre, Fecha, Punteado) VALUES (?, ?, ?, ?)",
                   {QString::number(i), names[i], QDateTime(QDate(2024, 3, i + 1), QTime(10, 30)), true});
    SchemaCatalog catalog(db);
    BrowseSet set(db);
    set.setCatalog(&catalog);
    if (db.dialect().isMariaDb())
        QVERIFY(db.mariaDbHandle());   // statements without values are read on the client handle
    // With a bound value and without: the two ways a statement is read give the same kinds and values.
    for (const QVariantList &params : {QVariantList{db.dialect().likePattern("%o'b%")}, QVariantList{}}) {
        set.open(params.isEmpty() ? "SELECT * FROM Diario WHERE ID = '0'" : "SELECT * FROM Diario WHERE Nombre LIKE ?",
                 params);
        QCOMPARE(set.recordCount(), 1);
        QCOMPARE(set.columnKind(set.columnIndex("Fecha")), FieldKind::DateTime);
        QCOMPARE(set.columnKind(set.columnIndex("Importe")), FieldKind::Float);
        QCOMPARE(set.columnKind(set.columnIndex("Punteado")), FieldKind::Boolean);
        QCOMPARE(set.columnKind(set.columnIndex("N")), FieldKind::Integer);
        QCOMPARE(set.value(0, "Fecha").toDateTime(), QDateTime(QDate(2024, 3, 1), QTime(10, 30)));
        QCOMPARE(set.value(0, "Punteado").toBool(), true);
        QCOMPARE(set.value(0, "Nombre").toString(), QStringLiteral("O'Brien"));
        QVERIFY(set.isNull(0, set.columnIndex("Importe")));
    }
    set.open("SELECT * FROM Diario WHERE Nombre = ?", {"back\\slash"});
    QCOMPARE(set.recordCount(), 1);
    set.open("SELECT * FROM Diario WHERE Nombre LIKE ?", {db.dialect().likePattern("100%")});
    QCOMPARE(set.recordCount(), 1);
    set.open("SELECT * FROM Diario WHERE Nombre LIKE ?", {"a_b"});
    QCOMPARE(set.recordCount(), 1);
    set.open("SELECT * FROM Diario WHERE Fecha >= ? AND Punteado = ? AND Importe IS NULL",
             {QDateTime(QDate(2024, 3, 4), QTime(10, 30)), true});
    QCOMPARE(set.recordCount(), 2);
}

void TestBrowseSet::typedSort_data()
{
    QTest::addColumn<QString>("column");
    QTest::addColumn<int>("order");
    QTest::addColumn<QStringList>("expectedIds");
    // Fixture rows: (id, Fecha, Importe, Nombre)
    // 1: 31/01/2024  10.00 "banco"; 2: 01/02/2025  9.00 "Abeto"; 3: null  -5.5 "casa"; 4: 02/01/2024 null null
    QTest::newRow("amount") << "Importe" << int(Qt::AscendingOrder) << QStringList{"4", "3", "2", "1"};
    QTest::newRow("amount desc") << "Importe" << int(Qt::DescendingOrder) << QStringList{"1", "2", "3", "4"};
    QTest::newRow("date") << "Fecha" << int(Qt::AscendingOrder) << QStringList{"3", "4", "1", "2"};
    QTest::newRow("text ignores case") << "Nombre" << int(Qt::AscendingOrder) << QStringList{"4", "2", "1", "3"};
    QTest::newRow("integer") << "N" << int(Qt::DescendingOrder) << QStringList{"2", "1", "4", "3"};
}

void TestBrowseSet::typedSort()
{
    QFETCH(QString, column);
    QFETCH(int, order);
    QFETCH(QStringList, expectedIds);
    testing::ScratchDatabase scratch(testing::backEnds().first(), "sort");
    Database &db = scratch.database();
    createJournal(db, 0);
    db.execute("INSERT INTO Diario (ID, Fecha, Importe, Nombre, N) VALUES ('1', '2024-01-31 00:00:00', 10, 'banco', 10)");
    db.execute("INSERT INTO Diario (ID, Fecha, Importe, Nombre, N) VALUES ('2', '2025-02-01 00:00:00', 9, 'Abeto', 100)");
    db.execute("INSERT INTO Diario (ID, Fecha, Importe, Nombre, N) VALUES ('3', NULL, -5.5, 'casa', 2)");
    db.execute("INSERT INTO Diario (ID, Fecha, Importe, Nombre, N) VALUES ('4', '2024-01-02 00:00:00', NULL, NULL, 9)");
    BrowseSet set(db);
    set.open("SELECT * FROM Diario ORDER BY ID");
    set.sortBy(set.columnIndex(column), Qt::SortOrder(order));
    QStringList ids;
    for (const QVariant &id : columnInViewOrder(set, 0))
        ids << id.toString();
    QCOMPARE(ids, expectedIds);
    set.sortBy(-1);
    QCOMPARE(set.recordAt(0), 0);   // the data order again
}

void TestBrowseSet::sortKeepsSelectionOnTheRecord()
{
    testing::ScratchDatabase scratch(testing::backEnds().first(), "selection");
    Database &db = scratch.database();
    createJournal(db, 200);
    BrowseSet set(db);
    BrowseModel model(set);
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    set.open("SELECT * FROM Diario");
    set.ensureLoaded();
    const QPersistentModelIndex selected = model.index(17, 2);
    const int record = model.data(selected, BrowseModel::RecordRole).toInt();
    model.sort(set.columnIndex("Importe"), Qt::DescendingOrder);
    QVERIFY(selected.isValid());
    QCOMPARE(model.data(selected, BrowseModel::RecordRole).toInt(), record);
    QCOMPARE(selected.column(), 2);
}

// The first sort of a list applies from the first slice on without finishing the load, and every
// screen meanwhile shows the sort's order, whatever order the statement gives: its own (rows added at
// the end), the reverse (blocks before) or another one (merged into their places), equal values in
// data order; so do the rows of a statement run in the background (a search).
void TestBrowseSet::sortHoldsWhileRowsArrive()
{
    testing::ScratchDatabase scratch(testing::currentBackEnd(), "arrive");
    Database &db = scratch.database();
    createJournal(db, 3000);
    for (const bool background : {false, true})
    for (const auto &[column, order] : {std::pair("ID", Qt::DescendingOrder), std::pair("Nombre", Qt::AscendingOrder)})
    for (const char *sql : {"SELECT * FROM Diario ORDER BY ID DESC", "SELECT * FROM Diario ORDER BY ID",
                            "SELECT * FROM Diario ORDER BY Importe, N"}) {
        BrowseSet set(db);
        BrowseModel model(set);
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        set.setSliceMilliseconds(0);
        if (background) {
            // The rows shown go as the search starts, its columns staying.
            set.open("SELECT * FROM Diario WHERE N < 10");
            set.ensureLoaded();
            set.openInBackground(sql);
        } else {
            set.open(sql);
        }
        set.sortBy(set.columnIndex(column), order);
        QVERIFY2(set.isLoading() && set.rowCount() < 3000, sql);
        while (set.isLoading()) {
            QVERIFY2(viewIsSortedByText(set, column, order), sql);
            QCoreApplication::processEvents();
        }
        QCOMPARE(set.rowCount(), 3000);
        QVERIFY2(viewIsSortedByText(set, column, order), sql);
    }
    BrowseSet set(db);
    set.open("SELECT * FROM Diario ORDER BY Importe, N");
    set.sortBy(set.columnIndex("ID"), Qt::DescendingOrder);
    set.ensureLoaded();
    QCOMPARE(set.value(set.recordAt(0), "ID").toString(), QStringLiteral("K002999"));
}

// A sort of many rows runs in slices: the view keeps its order until the sort is done, rows that
// arrive meanwhile join it in their places, the selection stays on its record, and a removal
// meanwhile finishes the sort first.
void TestBrowseSet::largeSortRunsInSlices()
{
    testing::ScratchDatabase scratch(testing::backEnds().first(), "sliced");
    Database &db = scratch.database();
    createJournal(db, 25000);
    BrowseSet set(db);
    BrowseModel model(set);
    set.setSliceMilliseconds(0);
    set.open("SELECT * FROM Diario");
    while (set.isLoading() && set.rowCount() <= 20500)
        QCoreApplication::processEvents();
    QVERIFY(set.isLoading());
    const QPersistentModelIndex selected = model.index(17, 1);
    set.sortBy(set.columnIndex("Nombre"), Qt::AscendingOrder);
    QVERIFY(set.isSorting());
    QCOMPARE(set.recordAt(0), 0);
    QTRY_VERIFY_WITH_TIMEOUT(!set.isSorting() && !set.isLoading(), 20000);
    QCOMPARE(set.rowCount(), 25000);
    QVERIFY(viewIsSortedByText(set, "Nombre", Qt::AscendingOrder));
    QCOMPARE(model.data(selected, BrowseModel::RecordRole).toInt(), 17);

    set.sortBy(set.columnIndex("ID"), Qt::DescendingOrder);
    QVERIFY(set.isSorting());
    set.removeRecord(5);
    QVERIFY(!set.isSorting());
    QCOMPARE(set.rowCount(), 24999);
    QCOMPARE(set.viewRowOf(5), -1);
    QVERIFY(viewIsSortedByText(set, "ID", Qt::DescendingOrder));
}

void TestBrowseSet::filterIgnoresCase()
{
    testing::ScratchDatabase scratch(testing::backEnds().first(), "filter");
    Database &db = scratch.database();
    createJournal(db, 130);
    BrowseSet set(db);
    set.open("SELECT * FROM Diario");
    set.setFilterText("TIENDA 12");
    QCOMPARE(set.rowCount(), 10);
    QCOMPARE(set.recordCount(), 130);   // the filter hides, the set keeps
    set.setFilterText(QString());
    QCOMPARE(set.rowCount(), 130);
}

void TestBrowseSet::slicedFilterEqualsOneGo_data()
{
    QTest::addColumn<QString>("column");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("someRows");
    // createJournal: Nombre "Tienda 0".."Tienda 12", Importe -20, -9.5, 1, 11.5, 22, 32.5, 43, Fecha
    // from 01/01/2020 on, N the row's number.
    QTest::newRow("text contains") << "Nombre" << "tienda 1" << true;
    QTest::newRow("number") << "Importe" << "-9.5" << true;
    QTest::newRow("integer") << "N" << "77" << true;
    QTest::newRow("date") << "Fecha" << "/03/2021" << true;
    QTest::newRow("any column") << "" << "11.5" << true;
    QTest::newRow("empty result") << "Nombre" << "ninguna" << false;
    QTest::newRow("all rows") << "ID" << "k0" << true;
}

// A filter of many rows, in slices of no time, whether the rows are all in or still arriving and
// whatever the view's sort (the statement's order is another): at its end the view holds exactly
// the rows of the filter done in one go, in the same order, each once.
void TestBrowseSet::slicedFilterEqualsOneGo()
{
    QFETCH(QString, column);
    QFETCH(QString, text);
    QFETCH(bool, someRows);
    testing::ScratchDatabase scratch(testing::backEnds().first(), "slicedfilter");
    Database &db = scratch.database();
    createJournal(db, 12000);
    const QString sql = QStringLiteral("SELECT * FROM Diario ORDER BY Importe, N");
    for (const bool loading : {false, true})
    for (const auto &[sortColumn, order] : {std::pair("", Qt::AscendingOrder), std::pair("Nombre", Qt::AscendingOrder),
                                            std::pair("ID", Qt::DescendingOrder)}) {
        const QByteArray where = QByteArray(sortColumn) + (loading ? " while loading" : "");
        BrowseSet set(db);
        BrowseModel model(set);
        // The model's signals checked where rows are merged into their places (the tester is slow).
        std::optional<QAbstractItemModelTester> tester;
        if (!loading && std::string_view(sortColumn) == "ID")
            tester.emplace(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        QSignalSpy finished(&set, &BrowseSet::filterFinished);
        openWithRowsArriving(set, sql, loading);
        QVERIFY2(set.isLoading() == loading, where);
        if (*sortColumn)
            set.sortBy(set.columnIndex(sortColumn), order);
        applyFilter(set, column, text);
        QVERIFY2(set.isFiltering(), where);
        runWhileFiltering(set);
        QCOMPARE(finished.size(), 1);
        const std::vector<int> expected = filteredInOneGo(db, sql, sortColumn, order, column, text);
        QVERIFY2(viewRecords(set) == expected, where);
        QCOMPARE(model.rowCount(), int(expected.size()));
        QCOMPARE(expected.empty(), !someRows);
    }
}

// Stopped, the filter keeps the rows it found (those of the filter in one go among the rows it
// looked at) and looks at no more, nor at rows that arrive meanwhile; the view says it is stopped.
// Resumed, it goes on from there and ends as the filter in one go; a new filter forgets the stop.
void TestBrowseSet::stoppedFilterKeepsTheRowsFound_data()
{
    QTest::addColumn<bool>("loading");
    QTest::newRow("rows all in") << false;
    QTest::newRow("rows still arriving") << true;
}

void TestBrowseSet::stoppedFilterKeepsTheRowsFound()
{
    QFETCH(bool, loading);
    testing::ScratchDatabase scratch(testing::backEnds().first(), "stopfilter");
    Database &db = scratch.database();
    createJournal(db, 12000);
    const QString sql = QStringLiteral("SELECT * FROM Diario ORDER BY N");
    BrowseSet set(db);
    BrowseModel model(set);
    QSignalSpy finished(&set, &BrowseSet::filterFinished);
    QSignalSpy resumed(&set, &BrowseSet::filterResumed);
    openWithRowsArriving(set, sql, loading);
    QCOMPARE(set.isLoading(), loading);
    set.setColumnFilter(set.columnIndex("Nombre"), "tienda 1");
    for (int slice = 0; slice < 3; ++slice)
        QCoreApplication::processEvents();
    QVERIFY(set.isFiltering());
    const int progress = set.filterProgress();
    QVERIFY(progress > 0 && progress < 1000);
    set.stopFilter();
    QVERIFY(!set.isFiltering());
    QVERIFY(set.isFilterStopped());
    QCOMPARE(finished.size(), 1);
    const std::vector<int> found = viewRecords(set);
    const std::vector<int> whole = filteredInOneGo(db, sql, QString(), Qt::AscendingOrder, "Nombre", "tienda 1");
    QVERIFY(!found.empty() && found.size() < whole.size());
    QVERIFY(std::equal(found.begin(), found.end(), whole.begin()));
    QTRY_VERIFY(!set.isLoading());
    QTest::qWait(20);
    QVERIFY(viewRecords(set) == found);
    QCOMPARE(set.columnFilter(set.columnIndex("Nombre")), QStringLiteral("tienda 1"));
    QVERIFY(set.filterProgress() <= progress);   // the rows that arrived wait behind the rest

    set.resumeFilter();
    QCOMPARE(resumed.size(), 1);
    QVERIFY(set.isFiltering() && !set.isFilterStopped());
    runWhileFiltering(set);
    QCOMPARE(finished.size(), 2);
    QVERIFY(!set.isFilterStopped());
    QVERIFY(viewRecords(set) == whole);
    QCOMPARE(model.rowCount(), int(whole.size()));

    set.setColumnFilter(set.columnIndex("Nombre"), "tienda 2");
    QCoreApplication::processEvents();
    set.stopFilter();
    QVERIFY(set.isFilterStopped());
    set.setColumnFilter(set.columnIndex("Nombre"), QString());
    QVERIFY(!set.isFilterStopped() && !set.isFiltering());
    QCOMPARE(set.rowCount(), 12000);
}

// A filter set while another runs takes its place: the view ends as the new filter's alone, and
// only the new filter says that it has ended.
void TestBrowseSet::newFilterReplacesTheOneUnderWay()
{
    LoadedJournal journal("replacefilter", "SELECT * FROM Diario ORDER BY Importe, N");
    BrowseSet &set = journal.set;
    set.sortBy(set.columnIndex("Nombre"), Qt::DescendingOrder);
    set.setColumnFilter(set.columnIndex("Nombre"), "tienda 1");
    QCoreApplication::processEvents();
    QVERIFY(set.isFiltering());
    set.setColumnFilter(set.columnIndex("Nombre"), "tienda 2");
    QVERIFY(set.isFiltering());
    runWhileFiltering(set);
    QCOMPARE(journal.finished.size(), 1);
    QVERIFY(viewRecords(set) == filteredInOneGo(journal.db(), journal.sql, "Nombre", Qt::DescendingOrder, "Nombre", "tienda 2"));
}

// Saves mirrored while a filter runs: a row removed before the filter reached it never shows, one
// removed after is gone, one changed before it is looked at is judged by its new values, a row
// inserted shows once; at the end the view is what the filter in one go gives over the same rows.
// A sort chosen meanwhile takes the rows found and those still to come.
void TestBrowseSet::savesWhileFilteringKeepTheView()
{
    LoadedJournal journal("savefilter", "SELECT * FROM Diario ORDER BY N");
    BrowseSet &set = journal.set;
    set.sortBy(set.columnIndex("ID"), Qt::DescendingOrder);   // the statement's order reversed
    const int name = set.columnIndex("Nombre");
    set.setColumnFilter(name, "tienda 1");
    QCoreApplication::processEvents();
    QVERIFY(set.isFiltering());
    const int shown = set.recordAt(0);
    const int lateMatch = set.findRecord("N", 11999 - 2);   // Tienda 10, not looked at yet
    const int lateOther = set.findRecord("N", 11999 - 3);   // Tienda 9
    QVERIFY(set.viewRowOf(lateMatch) < 0);
    set.removeRecord(shown);
    set.removeRecord(lateMatch);
    set.updateRecord(lateOther, {{"Nombre", "Tienda 1 cambiada"}});
    set.setCurrentRecord(set.recordAt(5));
    const int added = set.insertRecord({{"ID", "K5"}, {"Nombre", "Tienda 1 nueva"}});
    QVERIFY(set.isFiltering());
    QCoreApplication::processEvents();
    set.sortBy(set.columnIndex("Nombre"), Qt::AscendingOrder);
    runWhileFiltering(set);
    const std::vector<int> sliced = viewRecords(set);
    QCOMPARE(std::count(sliced.begin(), sliced.end(), added), 1);
    QCOMPARE(std::count(sliced.begin(), sliced.end(), lateOther), 1);
    QCOMPARE(std::count(sliced.begin(), sliced.end(), lateMatch), 0);
    QCOMPARE(std::count(sliced.begin(), sliced.end(), shown), 0);

    set.setSliceMilliseconds(600000);
    set.setColumnFilter(name, QString());
    set.setColumnFilter(name, "tienda 1");
    QVERIFY(!set.isFiltering());
    QVERIFY(viewRecords(set) == sliced);
}

void TestBrowseSet::mirrorWithoutSql()
{
    testing::ScratchDatabase scratch(testing::currentBackEnd(), "mirror");
    Database &db = scratch.database();
    createJournal(db, 5);
    db.execute("INSERT INTO Diario (ID, Nombre) VALUES (?, ?)", {"O'Brien", "apóstrofo"});
    BrowseSet set(db);
    BrowseModel model(set);
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    set.open("SELECT * FROM Diario ORDER BY ID");
    set.ensureLoaded();
    // The mirror reads nothing: the table may as well be gone.
    db.execute("DROP TABLE Diario");

    const QPersistentModelIndex last = model.index(5, 0);
    QCOMPARE(last.data().toString(), QStringLiteral("O'Brien"));
    set.setCurrentRecord(set.recordAt(2));
    QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
    const int added = set.insertRecord({{"ID", "K9"}, {"importe", -3.25}, {"Fecha", "2024-05-06"}, {"Unknown", 1}});
    QCOMPARE(inserted.size(), 1);
    QCOMPARE(inserted.first().at(1).toInt(), 2);   // before the current row
    QCOMPARE(set.currentRecord(), added);
    QCOMPARE(set.dataOrder()[2], added);
    QCOMPARE(set.value(added, "Fecha").toDateTime(), QDateTime(QDate(2024, 5, 6), QTime(0, 0)));
    QCOMPARE(last.row(), 6);   // the selection moved with its row
    QCOMPARE(last.data().toString(), QStringLiteral("O'Brien"));

    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    const int obrien = set.findRecord("ID", "O'Brien");
    QCOMPARE(set.viewRowOf(obrien), 6);
    // A key regenerated by the save: the row is found by its old key and takes the new one.
    QCOMPARE(set.updateRecordByKey("ID", "O'Brien", {{"ID", "O'Brien 2"}, {"Nombre", "cambiado"}, {"Importe", QVariant()}}),
             obrien);
    QCOMPARE(set.updateRecordByKey("ID", "O'Brien", {{"Nombre", "otra vez"}}), -1);
    QCOMPARE(changed.size(), 1);
    QCOMPARE(set.value(obrien, "ID").toString(), QStringLiteral("O'Brien 2"));
    QCOMPARE(set.value(obrien, "Nombre").toString(), QStringLiteral("cambiado"));
    QVERIFY(set.isNull(obrien, set.columnIndex("Importe")));

    QCOMPARE(set.removeRecordByKey("ID", "K9"), added);
    QCOMPARE(set.recordCount(), 6);
    QCOMPARE(last.row(), 5);
    QCOMPARE(set.currentRecord(), set.recordAt(2));
    QCOMPARE(set.findRecord("ID", "K9"), -1);
    QCOMPARE(set.findRecord("ID", "100%"), -1);

    // With a sort in force, an inserted row takes its sorted place.
    set.sortBy(set.columnIndex("ID"), Qt::AscendingOrder);
    const int sorted = set.insertRecord({{"ID", "K000002b"}});
    QCOMPARE(set.viewRowOf(sorted), 3);
}

void TestBrowseSet::badStatementIsThrown()
{
    testing::ScratchDatabase scratch(testing::currentBackEnd(), "bad");
    BrowseSet set(scratch.database());
    try {
        set.open("SELECT * FROM NoSuchTable");
        QFAIL("opened a missing table");
    } catch (const DbError &e) {
        QVERIFY(!e.message().isEmpty());
    }
    QVERIFY(!set.isOpen());
    QCOMPARE(set.rowCount(), 0);
}

void TestBrowseSet::rowsHeldBackOnTheServer_data()
{
    QTest::addColumn<QString>("ending");
    for (const char *ending : {"lock released", "lock waited for too long", "reopened", "closed"})
        QTest::newRow(ending) << QString::fromLatin1(ending);
}

// Rows the server holds back (they wait for a row another connection locked) hold neither the
// open nor the window's connection: a save goes through meanwhile. Once the lock goes the load
// ends with every row; a lock that outlasts the statement's patience fails the load, thrown by
// what finishes it; a reopen or a close stops the statement on the server.
void TestBrowseSet::rowsHeldBackOnTheServer()
{
    if (testing::backEnds().size() < 2)
        QSKIP("no MariaDB server named in PARVELA_TEST_MARIADB");
    QFETCH(QString, ending);
    testing::ScratchDatabase scratch(testing::backEnds().at(1), "heldback");
    Database &db = scratch.database();
    createJournal(db, 3000);
    const std::unique_ptr<Database> locker = scratch.openAnother();
    locker->beginTransaction();
    locker->execute("UPDATE Diario SET N = -1 WHERE ID = 'K002999'");
    BrowseSet set(db);
    BrowseModel model(set);
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    QSignalSpy finished(&set, &BrowseSet::loadFinished);
    const int patience = ending == QLatin1String("lock waited for too long") ? 1 : 20;
    set.open(QStringLiteral("SET STATEMENT innodb_lock_wait_timeout = %1 FOR "
                            "SELECT * FROM Diario LOCK IN SHARE MODE").arg(patience));
    QVERIFY(set.rowCount() > 0);
    // After the locked row: the rows before it are locked by the load, with the gaps between them.
    db.execute("INSERT INTO Diario (ID, N) VALUES ('Z', 0)");
    QTest::qWait(100);
    QVERIFY(set.isLoading());
    QVERIFY(set.rowCount() < 3000);
    const auto statementsWaiting = [&] {
        return locker->scalar("SELECT COUNT(*) FROM information_schema.PROCESSLIST "
                              "WHERE INFO LIKE '%SHARE MODE%' AND ID <> CONNECTION_ID()").toInt();
    };
    QCOMPARE(statementsWaiting(), 1);
    if (ending == QLatin1String("lock released")) {
        locker->rollback();
        QCOMPARE(set.recordCount(), 3001);
        QCOMPARE(set.value(set.recordAt(3000), "ID").toString(), QStringLiteral("Z"));
        QCOMPARE(finished.size(), 1);
    } else if (ending == QLatin1String("lock waited for too long")) {
        QVERIFY_THROWS_EXCEPTION(DbError, set.ensureLoaded());
        QVERIFY(!set.isLoading());
    } else {
        if (ending == QLatin1String("closed"))
            set.close();
        else
            set.open("SELECT * FROM Diario WHERE N < 10");
        QTRY_COMPARE(statementsWaiting(), 0);
        QCOMPARE(set.recordCount(), ending == QLatin1String("closed") ? 0 : 11);
        QCOMPARE(finished.size(), ending == QLatin1String("closed") ? 0 : 1);
    }
}

// Within a transaction of the window's connection a list sees what the transaction wrote.
void TestBrowseSet::openWithinATransactionSeesItsRows()
{
    testing::ScratchDatabase scratch(testing::currentBackEnd(), "intransaction");
    Database &db = scratch.database();
    createJournal(db, 10);
    BrowseSet set(db);
    db.beginTransaction();
    db.execute("INSERT INTO Diario (ID, N) VALUES ('A', 0)");
    set.open("SELECT * FROM Diario ORDER BY ID");
    QCOMPARE(set.recordCount(), 11);
    db.rollback();
}

// Cells of every kind, each repeating the row before or differing from it by a little (a null for
// an empty text, a shorter text, a date without its time), and columns all null or all alike:
// each reads back as the database holds it.
void TestBrowseSet::cellsReadBackAsStored()
{
    testing::ScratchDatabase scratch(testing::currentBackEnd(), "cells");
    Database &db = scratch.database();
    const bool maria = db.dialect().isMariaDb();
    db.execute(QStringLiteral("CREATE TABLE Celdas (N INTEGER, T VARCHAR(20), M TEXT, I INTEGER, R DOUBLE, "
                              "D DATETIME, B %1, Vacia VARCHAR(10), Fija VARCHAR(10))")
                   .arg(maria ? "TINYINT(1)" : "BIT"));
    const QStringList rows{
        "1, 'ñandú', '', 1, 1.5, '2024-02-29 10:00:00', 1",
        "2, 'ñandú', '', 1, 1.5, '2024-02-29 10:00:00', 1",
        "3, 'ñand', NULL, NULL, -0.25, '2024-02-29', 0",
        "4, '', 'x', 2, NULL, NULL, NULL",
        "5, NULL, '', 2, 3, '1999-12-31 23:59:59', 1",
    };
    for (const QString &row : rows)
        db.execute(QStringLiteral("INSERT INTO Celdas (N, T, M, I, R, D, B, Fija) VALUES (%1, 'fija')").arg(row));
    const QVariant null;
    const QList<QVariantList> expected{
        {1, "ñandú", "", 1, 1.5, QDateTime(QDate(2024, 2, 29), QTime(10, 0)), true},
        {2, "ñandú", "", 1, 1.5, QDateTime(QDate(2024, 2, 29), QTime(10, 0)), true},
        {3, "ñand", null, null, -0.25, QDateTime(QDate(2024, 2, 29), QTime(0, 0)), false},
        {4, "", "x", 2, null, null, null},
        {5, null, "", 2, 3.0, QDateTime(QDate(1999, 12, 31), QTime(23, 59, 59)), true},
    };
    SchemaCatalog catalog(db);
    BrowseSet set(db);
    set.setCatalog(&catalog);
    set.open("SELECT N, T, M, I, R, D, B, Vacia, Fija FROM Celdas ORDER BY N");
    set.ensureLoaded();
    QCOMPARE(set.recordCount(), int(rows.size()));
    for (int record = 0; record < set.recordCount(); ++record) {
        const QVariantList &cells = expected[record];
        for (int c = 0; c < cells.size(); ++c) {
            QCOMPARE(set.isNull(record, c), !cells[c].isValid());
            if (cells[c].isValid())
                QCOMPARE(set.value(record, c), toFieldValue(set.columnKind(c), cells[c]));
        }
        QVERIFY(set.isNull(record, set.columnIndex("Vacia")));
        QCOMPARE(set.value(record, "Fija").toString(), QStringLiteral("fija"));
    }
}

// Enough keys for the key column's pool to stop looking for repeats, newest first as the journal
// lists them: the newest record removed and one inserted with its key (the next key given after
// removing the newest entry), then the key finds the new record.
void TestBrowseSet::keyGivenAgainIsFound()
{
    testing::ScratchDatabase scratch(testing::BackEnd{QStringLiteral("sqlite"), Engine::Sqlite}, "keyagain");
    createJournal(scratch.database(), 5000);
    BrowseSet set(scratch.database());
    set.open("SELECT * FROM Diario ORDER BY ID DESC");
    set.ensureLoaded();
    set.removeRecord(set.findRecord("ID", "K004999"));
    const int added = set.insertRecord({{"ID", "K004999"}, {"Nombre", "Nueva"}});
    QCOMPARE(set.findRecord("ID", "K004999"), added);
    QCOMPARE(set.updateRecordByKey("ID", "K004999", {{"Nombre", "Cambiada"}}), added);
    QCOMPARE(set.value(added, "Nombre").toString(), QStringLiteral("Cambiada"));
}

// What was worked out from the records holds while the generation stays: a sort or a filter
// leaves it, any change of the records moves it, a change of a record the filter hides as well.
void TestBrowseSet::dataGenerationMovesWithTheRecords_data()
{
    QTest::addColumn<QString>("operation");
    QTest::addColumn<bool>("moves");
    QTest::newRow("sort") << "sort" << false;
    QTest::newRow("filter") << "filter" << false;
    QTest::newRow("column filter") << "column filter" << false;
    QTest::newRow("insert") << "insert" << true;
    QTest::newRow("update") << "update" << true;
    QTest::newRow("update of a row filtered out") << "update hidden" << true;
    QTest::newRow("remove") << "remove" << true;
    QTest::newRow("reopen") << "reopen" << true;
    QTest::newRow("close") << "close" << true;
}

void TestBrowseSet::dataGenerationMovesWithTheRecords()
{
    QFETCH(QString, operation);
    QFETCH(bool, moves);
    testing::ScratchDatabase scratch(testing::BackEnd{QStringLiteral("sqlite"), Engine::Sqlite}, "generation");
    createJournal(scratch.database(), 20);
    BrowseSet set(scratch.database());
    set.open("SELECT * FROM Diario ORDER BY ID");
    set.ensureLoaded();
    const int hidden = set.findRecord("ID", "K000001");
    set.setFilterText("Tienda 0");
    QCOMPARE(set.viewRowOf(hidden), -1);
    const quint64 before = set.dataGeneration();
    if (operation == "sort")
        set.sortBy(set.columnIndex("Importe"));
    else if (operation == "filter")
        set.setFilterText("Tienda");
    else if (operation == "column filter")
        set.setColumnFilter(set.columnIndex("Nombre"), "1");
    else if (operation == "insert")
        set.insertRecord({{"ID", "K9"}});
    else if (operation == "update")
        set.updateRecord(set.recordAt(0), {{"Importe", 1.0}});
    else if (operation == "update hidden")
        set.updateRecord(hidden, {{"Importe", 1.0}});
    else if (operation == "remove")
        set.removeRecord(set.recordAt(0));
    else if (operation == "reopen")
        set.open("SELECT * FROM Diario ORDER BY ID");
    else
        set.close();
    QCOMPARE(set.dataGeneration() != before, moves);
}

QTEST_MAIN(TestBrowseSet)
#include "tst_browseset.moc"
