// A statement from the company's data that does not end can be stopped by the person, and the
// program goes on with the same connection; one that does end gets through when the person lets
// it go on.
#include "platform/db/Database.h"
#include "platform/db/StatementWatch.h"
#include "platform/script/SqlQueryDataSet.h"
#include "support/BackEnds.h"

#include <QElapsedTimer>
#include <QTest>

using namespace parvela;
using parvela::db::DbError;

namespace {

// A table of 200 numbers: three copies joined make 8 million rows to count, six copies more
// than any run of the tests can reach.
void fillNumbers(db::Database &database)
{
    database.execute(QStringLiteral("CREATE TABLE n (x INTEGER)"));
    QStringList values;
    for (int i = 0; i < 200; ++i)
        values << QStringLiteral("(%1)").arg(i);
    database.execute(QStringLiteral("INSERT INTO n VALUES ") + values.join(QLatin1Char(',')));
}

QString crossJoin(int copies)
{
    QStringList tables;
    for (int i = 0; i < copies; ++i)
        tables << QStringLiteral("n t%1").arg(i);
    return QStringLiteral("SELECT count(*) FROM ") + tables.join(QStringLiteral(", "));
}

// The person's answers, in order; the last one repeats.
struct Person {
    QList<bool> stops;
    QList<qint64> askedAtMs;
    bool connectionHeld = false;
    db::Database *database = nullptr;
};

void watchWith(Person &person, qint64 afterMs)
{
    db::setLongStatementWatch({afterMs, [&person](qint64 ranMs) {
        person.askedAtMs << ranMs;
        // While the question waits, nothing else may run on the connection the statement holds.
        try {
            person.database->scalar(QStringLiteral("SELECT 1"));
        } catch (const DbError &error) {
            person.connectionHeld = error.kind() == db::DbErrorKind::Busy;
        }
        return person.stops.value(person.askedAtMs.size() - 1, person.stops.last());
    }});
}

} // namespace

class TestStatementWatch : public QObject {
    Q_OBJECT
private slots:
    void cleanup() { db::setLongStatementWatch({}); }
    void endlessStatementIsStoppedAndTheProgramGoesOn_data() { testing::addBackEndRows(); }
    void endlessStatementIsStoppedAndTheProgramGoesOn();
    void statementThatEndsGetsThroughAfterNo_data() { testing::addBackEndRows(); }
    void statementThatEndsGetsThroughAfterNo();
};

void TestStatementWatch::endlessStatementIsStoppedAndTheProgramGoesOn()
{
    testing::ScratchDatabase scratch(testing::currentBackEnd(), QStringLiteral("watch"));
    db::Database &database = scratch.database();
    fillNumbers(database);
    Person person;
    person.stops = {false, true};
    person.database = &database;
    watchWith(person, 150);

    script::SqlQueryDataSet query([&database] { return &database; });
    query.setSqlText(crossJoin(6));
    QElapsedTimer clock;
    clock.start();
    try {
        query.open();
        QFAIL("the endless statement returned");
    } catch (const DbError &error) {
        QVERIFY2(error.message().contains(QStringLiteral("detenido a petición")), qPrintable(error.message()));
    }
    QCOMPARE(person.askedAtMs.size(), 2);
    QVERIFY(person.askedAtMs.at(0) >= 150 && person.askedAtMs.at(1) >= 300);
    QVERIFY2(clock.elapsed() < 5000, "the stop came late");
    if (database.engine() == db::Engine::Sqlite)
        QVERIFY(person.connectionHeld);

    // The same connection answers at once, and with no time bound left behind.
    query.setSqlText(QStringLiteral("SELECT count(*) FROM n"));
    query.open();
    QCOMPARE(query.fieldValue(0).toInt(), 200);
    if (database.engine() == db::Engine::MariaDb)
        QCOMPARE(database.scalar(QStringLiteral("SELECT @@max_statement_time")).toDouble(), 0.0);
}

void TestStatementWatch::statementThatEndsGetsThroughAfterNo()
{
    testing::ScratchDatabase scratch(testing::currentBackEnd(), QStringLiteral("watch"));
    db::Database &database = scratch.database();
    fillNumbers(database);
    Person person;
    person.stops = {false};
    person.database = &database;
    watchWith(person, 20);

    script::SqlQueryDataSet query([&database] { return &database; });
    query.setSqlText(crossJoin(3));
    query.open();
    QCOMPARE(query.fieldValue(0).toLongLong(), 8000000LL);
    QVERIFY(!person.askedAtMs.isEmpty());
}

QTEST_GUILESS_MAIN(TestStatementWatch)
#include "tst_statementwatch.moc"
