// The browse set and its model: a sliced load whose count is exact, a reopen that cancels a load,
// typed sorting, the filter, and the mirror of saved rows with selection kept, on both back ends.
#include "platform/db/BrowseModel.h"
#include "platform/db/BrowseSet.h"
#include "platform/db/SchemaCatalog.h"
#include "support/BackEnds.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QTest>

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
    void mirrorWithoutSql_data() { testing::addBackEndRows(); }
    void mirrorWithoutSql();
    void badStatementIsThrown_data() { testing::addBackEndRows(); }
    void badStatementIsThrown();
    void cellsReadBackAsStored_data() { testing::addBackEndRows(); }
    void cellsReadBackAsStored();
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
    testing::ScratchDatabase scratch(testing::backEnds().first(), "placings");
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
        while (set.isLoading() && !(finishAtOnce && sawWaitingRows)) {
            QCoreApplication::processEvents();
            sawWaitingRows = sawWaitingRows || set.store().rowCount() > set.rowCount();
        }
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
    QSignalSpy finished(&set, &BrowseSet::loadFinished);
    set.open("SELECT * FROM Diario WHERE N >= ?", {2500});
    QVERIFY(finished.wait(10000));
    QTest::qWait(20);
    QCOMPARE(finished.size(), 1);
    QCOMPARE(set.recordCount(), 500);
    for (int row = 0; row < set.rowCount(); ++row)
        QVERIFY(set.value(set.recordAt(row), "N").toInt() >= 2500);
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
            set.open("SELECT * FROM Diario WHERE 1 = 0");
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

QTEST_MAIN(TestBrowseSet)
#include "tst_browseset.moc"
