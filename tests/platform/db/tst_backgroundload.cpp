// A browse set opened in the background: the call returns at once, rows stream in on both back
// ends, a newer open cancels a statement under way, a failure comes as a signal (a connection
// readied beforehand included), and a sort, a filter or a saved row asked for meanwhile lands on
// the right records.
#include "platform/db/BrowseModel.h"
#include "platform/db/BrowseSet.h"
#include "support/BackEnds.h"

#include <QAbstractItemModelTester>
#include <QElapsedTimer>
#include <QFile>
#include <QSignalSpy>
#include <QTest>
#include <QThread>

using namespace parvela;
using namespace parvela::db;

namespace {

void createJournal(Database &db, int rows)
{
    db.execute(QStringLiteral("CREATE TABLE Diario (ID VARCHAR(12) NOT NULL PRIMARY KEY, Nombre VARCHAR(50), N INTEGER)"));
    db.beginTransaction();
    for (int i = 0; i < rows; ++i) {
        db.execute("INSERT INTO Diario (ID, Nombre, N) VALUES (?, ?, ?)",
                   {QStringLiteral("K%1").arg(i, 6, 10, QLatin1Char('0')), QStringLiteral("Tienda %1").arg(i % 13), i});
    }
    db.commit();
}

// A statement that runs for far longer than any test waits, and finds nothing.
QString endlessStatement(const Database &db)
{
    if (db.dialect().isMariaDb())
        return QStringLiteral("SELECT * FROM Diario WHERE SLEEP(60) = 2");
    return QStringLiteral("SELECT Diario.* FROM Diario, (WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 "
                          "FROM c WHERE x < 2000000000) SELECT x FROM c) AS counter WHERE counter.x < 0");
}

} // namespace

class TestBackgroundLoad : public QObject {
    Q_OBJECT
private slots:
    void rowsStreamInWithoutBlocking_data() { testing::addBackEndRows(); }
    void rowsStreamInWithoutBlocking();
    void newerOpenCancelsTheStatement_data() { testing::addBackEndRows(); }
    void newerOpenCancelsTheStatement();
    void failureComesAsSignal_data() { testing::addBackEndRows(); }
    void failureComesAsSignal();
    void readiedConnectionIsMadeByTheStatement();
    void sortFilterAndMirrorMeanwhile_data() { testing::addBackEndRows(); }
    void sortFilterAndMirrorMeanwhile();
    void piecesArrivingWhileOthersWaitAreTaken();
};

void TestBackgroundLoad::rowsStreamInWithoutBlocking()
{
    testing::ScratchDatabase scratch(testing::currentBackEnd(), "stream");
    createJournal(scratch.database(), 3000);
    BrowseSet set(scratch.database());
    BrowseModel model(set);
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    set.open("SELECT * FROM Diario WHERE 1 = 0");
    QCOMPARE(set.columnCount(), 3);
    QSignalSpy finished(&set, &BrowseSet::loadFinished);
    set.openInBackground("SELECT * FROM Diario WHERE Nombre LIKE ?", {"%a 1%"});
    // Back at once, with the columns the grid had and no row yet.
    QVERIFY(set.isLoading());
    QCOMPARE(set.columnCount(), 3);
    QCOMPARE(set.rowCount(), 0);
    QVERIFY(finished.wait(10000));
    QVERIFY(!set.isLoading());
    // "Tienda 1", "Tienda 10", "Tienda 11", "Tienda 12": four of every thirteen.
    int expected = 0;
    for (int i = 0; i < 3000; ++i)
        expected += QStringLiteral("Tienda %1").arg(i % 13).contains(QLatin1String("a 1")) ? 1 : 0;
    QCOMPARE(set.recordCount(), expected);
    QCOMPARE(model.rowCount(), expected);
    for (int row = 0; row < set.rowCount(); ++row)
        QVERIFY(set.value(set.recordAt(row), "Nombre").toString().startsWith(QLatin1String("Tienda 1")));
    QCOMPARE(set.currentRecord(), 0);
}

void TestBackgroundLoad::newerOpenCancelsTheStatement()
{
    testing::ScratchDatabase scratch(testing::currentBackEnd(), "cancel");
    createJournal(scratch.database(), 50);
    BrowseSet set(scratch.database());
    QSignalSpy finished(&set, &BrowseSet::loadFinished);
    QSignalSpy failed(&set, &BrowseSet::loadFailed);
    set.openInBackground(endlessStatement(scratch.database()));
    QTest::qWait(300);   // well into the statement
    // Stopping it needs nothing of the window's connection, which may be busy or gone.
    scratch.database().close();
    QElapsedTimer clock;
    clock.start();
    set.openInBackground("SELECT * FROM Diario WHERE N < ?", {5});
    // One statement at a time runs on the worker's connection: the newer one ends only because
    // the older one was stopped.
    QVERIFY(finished.wait(20000));
    QVERIFY2(clock.elapsed() < 15000, "the older statement was not stopped");
    QCOMPARE(finished.size(), 1);
    QVERIFY(failed.isEmpty());
    QCOMPARE(set.recordCount(), 5);
    // Gone with the set while a statement runs: nothing waits for it to end.
    set.openInBackground(endlessStatement(scratch.database()));
    QTest::qWait(100);
}

void TestBackgroundLoad::failureComesAsSignal()
{
    testing::ScratchDatabase scratch(testing::currentBackEnd(), "failure");
    BrowseSet set(scratch.database());
    QSignalSpy failed(&set, &BrowseSet::loadFailed);
    set.openInBackground("SELECT * FROM NoSuchTable");
    QVERIFY(failed.wait(10000));
    QVERIFY(!failed.first().first().toString().isEmpty());
    QVERIFY(!set.isLoading());
    QCOMPARE(set.rowCount(), 0);
}

// A set readied before its first statement, as a list is when the person begins to type, while
// its file cannot be opened: the statement tries again and tells why it failed, and once the file
// is back the next statement makes the connection and runs.
void TestBackgroundLoad::readiedConnectionIsMadeByTheStatement()
{
    testing::ScratchDatabase scratch(testing::BackEnd{QStringLiteral("sqlite"), Engine::Sqlite}, "readied");
    createJournal(scratch.database(), 5);
    const QString file = scratch.spec().filePath;
    QVERIFY(QFile::rename(file, file + QStringLiteral(".away")));
    BrowseSet set(scratch.database());
    QSignalSpy finished(&set, &BrowseSet::loadFinished);
    QSignalSpy failed(&set, &BrowseSet::loadFailed);
    set.prepareBackground();
    set.openInBackground("SELECT * FROM Diario");
    QVERIFY(failed.wait(10000));
    QVERIFY(failed.first().first().toString().contains(file));
    QVERIFY(QFile::rename(file + QStringLiteral(".away"), file));
    set.openInBackground("SELECT * FROM Diario WHERE N < ?", {3});
    QVERIFY(finished.wait(10000));
    QCOMPARE(set.recordCount(), 3);
    QCOMPARE(failed.size(), 1);
}

void TestBackgroundLoad::sortFilterAndMirrorMeanwhile()
{
    testing::ScratchDatabase scratch(testing::currentBackEnd(), "meanwhile");
    createJournal(scratch.database(), 2000);
    BrowseSet set(scratch.database());
    BrowseModel model(set);
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    set.open("SELECT * FROM Diario WHERE 1 = 0");
    QSignalSpy finished(&set, &BrowseSet::loadFinished);

    set.openInBackground("SELECT * FROM Diario WHERE N >= ?", {1000});
    set.sortBy(set.columnIndex("N"), Qt::DescendingOrder);
    set.setColumnFilter(set.columnIndex("Nombre"), "tienda 3");
    QVERIFY(finished.wait(10000));
    QVERIFY(set.rowCount() > 0);
    for (int row = 0; row < set.rowCount(); ++row) {
        const int record = set.recordAt(row);
        QCOMPARE(set.value(record, "Nombre").toString(), QStringLiteral("Tienda 3"));
        if (row > 0)
            QVERIFY(set.value(set.recordAt(row - 1), "N").toInt() > set.value(record, "N").toInt());
    }
    QCOMPARE(set.value(set.recordAt(0), "N").toInt(), 1999 - (1999 - 3) % 13);

    // A saved row mirrored while the rows still come: the load ends first, the row is added once
    // and becomes the current one.
    set.openInBackground("SELECT * FROM Diario WHERE N >= ?", {1000});
    const int added = set.insertRecord({{"ID", "K999999"}, {"Nombre", "Nueva"}, {"N", 5000}});
    QCOMPARE(set.recordCount(), 1001);
    QCOMPARE(set.currentRecord(), added);
    QCOMPARE(set.findRecord("ID", "K999999"), added);
    QCOMPARE(set.findRecord("ID", "K001999") >= 0, true);
}

// Many pieces are waiting when the window's thread comes back to them, and it takes one per turn
// (a slice of no time); those that arrive meanwhile must be taken too, by whichever turn comes
// for them, or the load never ends.
void TestBackgroundLoad::piecesArrivingWhileOthersWaitAreTaken()
{
    testing::ScratchDatabase scratch(testing::BackEnd{QStringLiteral("sqlite"), Engine::Sqlite}, "waiting");
    constexpr int Rows = 400000;
    BrowseSet set(scratch.database());
    set.setSliceMilliseconds(0);
    QSignalSpy finished(&set, &BrowseSet::loadFinished);
    set.openInBackground(QStringLiteral("WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < ?) "
                                        "SELECT x AS N, 'Tienda ' || (x % 13) AS Nombre FROM c"),
                         {Rows});
    QThread::msleep(40);   // the window's thread busy while pieces pile up
    QVERIFY(finished.wait(20000));
    QCOMPARE(set.rowCount(), Rows);
    QCOMPARE(set.value(set.recordAt(Rows - 1), "N").toInt(), Rows);
}

QTEST_MAIN(TestBackgroundLoad)
#include "tst_backgroundload.moc"
