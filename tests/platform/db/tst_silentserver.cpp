// A MariaDB server that stops answering (its process paused, as a hung or unreachable host looks to
// the client) makes every kind of statement fail within the connection's wait, told as a lost
// server and told once for what the person did; the person's next action finds the server again.
// The test pauses a server of its own, never the one the other tests share.
#include "core/MessageDialogs.h"
#include "platform/db/Database.h"
#include "platform/db/RowSource.h"
#include "platform/db/SchemaCatalog.h"
#include "platform/ui/PersonActions.h"
#include "support/BackEnds.h"

#include <csignal>
#include <sys/types.h>

#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QProcess>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>

using namespace parvela;
using parvela::db::DbError;
using parvela::db::DbErrorKind;

namespace {

// A private server in a scratch folder, started and stopped by the project's own script.
class OwnServer {
public:
    OwnServer()
    {
        QTcpServer probe;
        probe.listen(QHostAddress::LocalHost);
        const QString port = QString::number(probe.serverPort());
        probe.close();
        QProcess script;
        script.start(script_(), {QStringLiteral("start"), m_dir.path(), port});
        script.waitForFinished(120000);
        m_connection = QString::fromUtf8(script.readAllStandardOutput()).trimmed();
        QFile pidFile(m_dir.filePath(QStringLiteral("mysqld.pid")));
        if (pidFile.open(QIODevice::ReadOnly))
            m_pid = pid_t(pidFile.readAll().trimmed().toLongLong());
    }
    ~OwnServer()
    {
        resume();
        QProcess::execute(script_(), {QStringLiteral("stop"), m_dir.path()});
    }
    bool started() const { return m_pid > 0 && !m_connection.isEmpty(); }
    db::ConnectionSpec spec() const
    {
        db::ConnectionSpec spec = db::ConnectionSpec::parse(QStringLiteral("MYSQL"), m_connection, QString());
        spec.database = QStringLiteral("mysql");
        spec.serverWaitSeconds = 1;
        return spec;
    }
    // Stops the server's process; true once it is stopped (it stops a moment after the signal).
    bool pause()
    {
        ::kill(m_pid, SIGSTOP);
        for (int i = 0; i < 100; ++i) {
            QFile stat(QStringLiteral("/proc/%1/stat").arg(m_pid));
            if (stat.open(QIODevice::ReadOnly) && stat.readAll().contains(") T "))
                return true;
            QTest::qSleep(10);
        }
        return false;
    }
    void resume() { ::kill(m_pid, SIGCONT); }

private:
    static QString script_() { return testing::sourceDir() + QStringLiteral("/scripts/mariadb-server.sh"); }

    QTemporaryDir m_dir;
    QString m_connection;
    pid_t m_pid = 0;
};

// A key pressed in a window: the person's next action.
void nextAction()
{
    QLineEdit editor;
    QTest::keyClick(&editor, Qt::Key_A);
}

} // namespace

using Statement = std::function<void(db::Database &)>;
Q_DECLARE_METATYPE(Statement)

class TestSilentServer : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void everyStatementToldAsLostOnceAndTheNextActionRecovers_data();
    void everyStatementToldAsLostOnceAndTheNextActionRecovers();
    void aLostServerIsShownOncePerAction();

private:
    std::unique_ptr<OwnServer> m_server;
};

void TestSilentServer::initTestCase()
{
    if (testing::backEnds().size() < 2)
        QSKIP("no MariaDB server named in PARVELA_TEST_MARIADB");
    m_server = std::make_unique<OwnServer>();
    QVERIFY(m_server->started());
}

void TestSilentServer::cleanupTestCase()
{
    m_server.reset();
}

void TestSilentServer::everyStatementToldAsLostOnceAndTheNextActionRecovers_data()
{
    QTest::addColumn<Statement>("statement");
    const QString select = QStringLiteral("SELECT x FROM parvela_silent.t");
    QTest::newRow("statement") << Statement([](db::Database &db) {
        db.execute(QStringLiteral("INSERT INTO parvela_silent.t VALUES (1)"));
    });
    QTest::newRow("list rows") << Statement([select](db::Database &db) { db::RowSource::start(db, nullptr, select, {}); });
    QTest::newRow("tables") << Statement([](db::Database &db) { db.tables(); });
    QTest::newRow("column") << Statement([](db::Database &db) { db.hasColumn(QStringLiteral("t"), QStringLiteral("x")); });
    QTest::newRow("script") << Statement([](db::Database &db) { db.executeScript(QStringLiteral("SELECT 1;\nSELECT 2;")); });
    QTest::newRow("transaction") << Statement([](db::Database &db) { db.beginTransaction(); });
    QTest::newRow("catalogue") << Statement([](db::Database &db) { db::SchemaCatalog(db).tableName(QStringLiteral("t")); });
}

void TestSilentServer::everyStatementToldAsLostOnceAndTheNextActionRecovers()
{
    QFETCH(Statement, statement);
    db::ConnectionSpec spec = m_server->spec();
    {
        auto admin = db::Database::open(spec);
        admin->executeScript(QStringLiteral("DROP DATABASE IF EXISTS parvela_silent; CREATE DATABASE parvela_silent;"
                                            "CREATE TABLE parvela_silent.t (x INTEGER)"));
    }
    spec.database = QStringLiteral("parvela_silent");
    auto program = db::Database::open(spec);
    db::SchemaCatalog catalog(*program);
    nextAction();

    QVERIFY(m_server->pause());
    QElapsedTimer clock;
    clock.start();
    QString message;
    try {
        statement(*program);
        QFAIL("a statement to a paused server succeeded");
    } catch (const DbError &error) {
        QCOMPARE(error.kind(), DbErrorKind::ConnectionLost);
        message = error.message();
    }
    QVERIFY2(message.startsWith(QStringLiteral("El servidor de base de datos no responde")), qPrintable(message));
    QVERIFY2(clock.elapsed() < 10000, qPrintable(QString::number(clock.elapsed())));

    // What the same action goes on to do finds the loss at once, told in the same words, and never
    // as a database without tables.
    m_server->resume();
    clock.restart();
    for (const auto &more : {Statement([](db::Database &db) { db.hasTable(QStringLiteral("t")); }),
                             Statement([&catalog](db::Database &) { catalog.tableName(QStringLiteral("t")); })}) {
        try {
            more(*program);
            QFAIL("the same action found the lost server there again");
        } catch (const DbError &error) {
            QCOMPARE(error.kind(), DbErrorKind::ConnectionLost);
            QCOMPARE(error.message(), message);
        }
    }
    QVERIFY2(clock.elapsed() < 500, qPrintable(QString::number(clock.elapsed())));

    // The person's next action works on a fresh connection with its session settings, and the
    // catalogue read during the loss was not kept.
    nextAction();
    QCOMPARE(catalog.tableName(QStringLiteral("T")), QStringLiteral("t"));
    QVERIFY(program->hasColumn(QStringLiteral("t"), QStringLiteral("X")));
    program->execute(QStringLiteral("INSERT INTO t VALUES (2)"));
    QCOMPARE(program->scalar(QStringLiteral("SELECT COUNT(*) FROM t WHERE x = 2")).toInt(), 1);
    QVERIFY(program->scalar(QStringLiteral("SELECT @@SESSION.sql_mode")).toString().contains(QStringLiteral("NO_BACKSLASH_ESCAPES")));
}

void TestSilentServer::aLostServerIsShownOncePerAction()
{
    int shown = 0;
    const auto answers = MessageDlgAnswererHook().replaceFor([&shown](QMessageBox &) {
        ++shown;
        return int(QMessageBox::Ok);
    });
    ui::tellOncePerAction(QStringLiteral("perdida"));
    nextAction();
    ShowMessageDlg(QStringLiteral("perdida"), QMessageBox::Critical, QMessageBox::Ok);
    ShowMessageDlg(QStringLiteral("perdida"), QMessageBox::Critical, QMessageBox::Ok);
    QCOMPARE(shown, 1);
    // Other messages are all shown.
    ShowMessageDlg(QStringLiteral("otra"), QMessageBox::Critical, QMessageBox::Ok);
    ShowMessageDlg(QStringLiteral("otra"), QMessageBox::Critical, QMessageBox::Ok);
    QCOMPARE(shown, 3);
    nextAction();
    ShowMessageDlg(QStringLiteral("perdida"), QMessageBox::Critical, QMessageBox::Ok);
    QCOMPARE(shown, 4);
}

QTEST_MAIN(TestSilentServer)
#include "tst_silentserver.moc"
