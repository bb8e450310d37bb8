// A MariaDB server that stops answering (its process paused, as a hung or unreachable host looks to
// the client) makes a statement fail within the connection's wait with a plain message, and the
// same connection works again once the server answers.
#include "platform/db/Database.h"
#include "platform/db/RowSource.h"
#include "support/BackEnds.h"

#include <csignal>
#include <sys/types.h>
#include <chrono>
#include <thread>

#include <QElapsedTimer>
#include <QFile>
#include <QTest>

using namespace parvela;
using parvela::db::DbError;
using parvela::db::DbErrorKind;

namespace {

// Pauses the test's private server for as long as it lives, and at most a few seconds, so that a
// client that would wait for ever fails the test instead of hanging it.
class PausedServer {
public:
    explicit PausedServer(db::Database &any)
    {
        QFile pidFile(any.scalar(QStringLiteral("SELECT @@pid_file")).toString());
        if (pidFile.open(QIODevice::ReadOnly))
            m_pid = pid_t(pidFile.readAll().trimmed().toLongLong());
        if (m_pid <= 0 || ::kill(m_pid, SIGSTOP) != 0) {
            m_pid = 0;
            return;
        }
        std::thread([pid = m_pid] {
            std::this_thread::sleep_for(std::chrono::seconds(8));
            ::kill(pid, SIGCONT);
        }).detach();
    }
    ~PausedServer()
    {
        if (m_pid > 0)
            ::kill(m_pid, SIGCONT);
    }
    // Whether the server's process is stopped now (it stops a moment after the signal).
    bool paused() const
    {
        for (int i = 0; m_pid > 0 && i < 100; ++i) {
            QFile stat(QStringLiteral("/proc/%1/stat").arg(m_pid));
            if (stat.open(QIODevice::ReadOnly) && stat.readAll().contains(") T "))
                return true;
            QTest::qSleep(10);
        }
        return false;
    }

private:
    pid_t m_pid = 0;
};

} // namespace

class TestSilentServer : public QObject {
    Q_OBJECT
private slots:
    void silentServerGivesAMessageAndTheConnectionRecovers_data();
    void silentServerGivesAMessageAndTheConnectionRecovers();
};

void TestSilentServer::silentServerGivesAMessageAndTheConnectionRecovers_data()
{
    QTest::addColumn<bool>("browse");   // the statement reads a list's rows (its own client calls)
    QTest::newRow("statement") << false;
    QTest::newRow("list rows") << true;
}

void TestSilentServer::silentServerGivesAMessageAndTheConnectionRecovers()
{
    QFETCH(bool, browse);
    if (testing::backEnds().size() < 2)
        QSKIP("no MariaDB server named in PARVELA_TEST_MARIADB");
    testing::ScratchDatabase scratch(testing::backEnds().at(1), QStringLiteral("silent"));
    db::ConnectionSpec spec = scratch.spec();
    spec.serverWaitSeconds = 1;
    auto program = db::Database::open(spec);
    program->execute(QStringLiteral("CREATE TABLE t (x INTEGER)"));

    QString message;
    qint64 waited = 0;
    {
        PausedServer server(*program);
        QVERIFY(server.paused());
        QElapsedTimer clock;
        clock.start();
        try {
            if (browse)
                db::RowSource::start(*program, nullptr, QStringLiteral("SELECT x FROM t"), {});
            else
                program->execute(QStringLiteral("INSERT INTO t VALUES (1)"));
            QFAIL("a statement to a paused server succeeded");
        } catch (const DbError &error) {
            QCOMPARE(error.kind(), DbErrorKind::ConnectionLost);
            message = error.message();
        }
        waited = clock.elapsed();
    }
    QVERIFY2(message.startsWith(QStringLiteral("El servidor de base de datos no responde")), qPrintable(message));
    QVERIFY2(waited < 10000, qPrintable(QString::number(waited)));
    // The server answers again: the program's next statements work on a fresh connection.
    if (browse)
        QVERIFY(db::RowSource::start(*program, nullptr, QStringLiteral("SELECT x FROM t"), {}) != nullptr);
    program->execute(QStringLiteral("INSERT INTO t VALUES (2)"));
    QVERIFY(program->scalar(QStringLiteral("SELECT COUNT(*) FROM t WHERE x = 2")).toInt() == 1);
    QCOMPARE(program->scalar(QStringLiteral("SELECT @@SESSION.sql_mode")).toString().contains(QStringLiteral("NO_BACKSLASH_ESCAPES")), true);
}

QTEST_GUILESS_MAIN(TestSilentServer)
#include "tst_silentserver.moc"
