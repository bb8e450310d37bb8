// A write of the program that finds the file locked breaks off the work of a connection that
// gives way, and only that: a connection that does not give way keeps its transaction and is
// waited for, even while it does breakable work; work of the giving connection outside a
// breakable scope is waited for too.
#include "platform/db/Database.h"
#include "platform/db/SqliteGiveWay.h"
#include "platform/db/TransactionGuard.h"
#include "support/BackEnds.h"

#include <QTest>
#include <optional>
#include <thread>

using namespace parvela;

namespace {

int rowsOf(db::Database &database)
{
    return database.scalar(QStringLiteral("SELECT count(*) FROM t")).toInt();
}

// Inserts a row on another connection of the program, from a thread of its own, while the
// holder goes on; the failure of the insert, if any.
class WriterBeside {
public:
    explicit WriterBeside(const db::ConnectionSpec &spec)
        : m_thread([this, spec] {
              try {
                  db::Database::open(spec)->execute(QStringLiteral("INSERT INTO t VALUES (2)"));
              } catch (const db::DbError &error) {
                  m_failure = error.message();
              }
          })
    {
        // Long enough for the insert to find the file locked.
        QTest::qWait(150);
    }
    QString joined()
    {
        m_thread.join();
        return m_failure;
    }

private:
    QString m_failure;
    std::thread m_thread;
};

} // namespace

class TestSqliteGiveWay : public QObject {
    Q_OBJECT
private slots:
    void init();
    void othersAreWaitedFor_data();
    void othersAreWaitedFor();
    void breakableWorkGivesWay();

private:
    std::optional<testing::ScratchDatabase> m_scratch;
};

void TestSqliteGiveWay::init()
{
    m_scratch.emplace(testing::backEnds().first(), "giveway");
    m_scratch->database().execute(QStringLiteral("CREATE TABLE t (x INTEGER)"));
}

void TestSqliteGiveWay::othersAreWaitedFor_data()
{
    QTest::addColumn<bool>("listed");
    QTest::addColumn<bool>("breakable");
    QTest::newRow("not listed, breakable work") << false << true;
    QTest::newRow("listed, work outside a breakable scope") << true << false;
}

void TestSqliteGiveWay::othersAreWaitedFor()
{
    QFETCH(bool, listed);
    QFETCH(bool, breakable);
    const auto holder = db::Database::open(m_scratch->spec());
    std::optional<db::GivesWayToWriters> givesWay;
    if (listed)
        givesWay.emplace(*holder);
    {
        db::TransactionGuard transaction(*holder);
        std::optional<db::BreakableWork> work;
        if (breakable)
            work.emplace(*holder);
        holder->execute(QStringLiteral("INSERT INTO t VALUES (1)"));
        WriterBeside writer(m_scratch->spec());
        holder->execute(QStringLiteral("INSERT INTO t VALUES (1)"));
        work.reset();
        transaction.commit();
        QCOMPARE(writer.joined(), QString());
    }
    QVERIFY(!givesWay || !givesWay->brokeOff());
    QCOMPARE(rowsOf(m_scratch->database()), 3);
}

void TestSqliteGiveWay::breakableWorkGivesWay()
{
    auto holder = db::Database::open(m_scratch->spec());
    std::optional<db::GivesWayToWriters> givesWay(std::in_place, *holder);
    std::optional<WriterBeside> writer;
    QString broken;
    try {
        db::TransactionGuard transaction(*holder);
        const db::BreakableWork work(*holder);
        holder->execute(QStringLiteral("INSERT INTO t VALUES (1)"));
        writer.emplace(m_scratch->spec());
        // Counting far past what the writer's time-out lets it finish.
        holder->scalar(QStringLiteral("WITH RECURSIVE c(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM c WHERE n < 500000000) "
                                      "SELECT count(*) FROM c"));
    } catch (const db::DbError &error) {
        broken = error.message();
    }
    QVERIFY(!broken.isEmpty());
    QVERIFY(givesWay->brokeOff());
    // Closing the connection that gave way rolls back what its transaction had written.
    givesWay.reset();
    holder.reset();
    QCOMPARE(writer->joined(), QString());
    QCOMPARE(rowsOf(m_scratch->database()), 1);
}

QTEST_MAIN(TestSqliteGiveWay)
#include "tst_sqlitegiveway.moc"
