// Statements of scripts stay inside the company database: no other file is attached, copied or
// written, no connection setting changed, no server file read or written, no other schema reached;
// the program's own statements on the same connection are not held back.
#include "platform/db/Database.h"
#include "platform/db/ScriptStatementGuard.h"
#include "platform/script/SqlQueryDataSet.h"
#include "support/BackEnds.h"

#include <QDir>
#include <QFile>
#include <QTest>

using namespace parvela;
using parvela::db::DbError;
using parvela::db::ScriptStatementGuard;

namespace {

// Runs a statement as a script's query does; the error it gives, or empty.
QString scriptRuns(db::Database &database, const QString &sql, bool open = false)
{
    script::SqlQueryDataSet query([&database] { return &database; });
    query.setSqlText(sql);
    try {
        if (open)
            query.open();
        else
            query.execSql();
    } catch (const DbError &error) {
        return error.message();
    }
    return {};
}

} // namespace

class TestScriptStatementGuard : public QObject {
    Q_OBJECT
private slots:
    void sqliteFilesOutsideAreRefused_data();
    void sqliteFilesOutsideAreRefused();
    void sqliteTokenizerCannotBeRegisteredOnAnyConnection();
    void sqliteReadsAndTheProgramsOwnWorkGoOn();
    void mariaDbServerFilesAndOtherSchemasAreRefused();
    void mariaDbWordsAreReadAsTheServerReadsThem_data();
    void mariaDbWordsAreReadAsTheServerReadsThem();
};

void TestScriptStatementGuard::sqliteFilesOutsideAreRefused_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QString>("refusal");
    QTest::addColumn<QString>("fileLeft");
    QTest::newRow("attach creates a file") << "ATTACH DATABASE '%1/pwned.db' AS p" << "ATTACH" << "pwned.db";
    QTest::newRow("vacuum into copies the company") << "VACUUM INTO '%1/copy.db'" << "VACUUM" << "copy.db";
    QTest::newRow("vacuum") << "VACUUM" << "VACUUM" << "";
    QTest::newRow("pragma write") << "PRAGMA journal_mode=DELETE" << "PRAGMA journal_mode" << "";
    QTest::newRow("pragma action") << "PRAGMA wal_checkpoint" << "PRAGMA wal_checkpoint" << "";
    QTest::newRow("extension") << "SELECT load_extension('%1/x.so')" << "extensiones" << "";
    QTest::newRow("tokenizer address") << "SELECT fts3_tokenizer('simple')" << "fts3_tokenizer" << "";
    QTest::newRow("tokenizer at an address") << "SELECT fts3_tokenizer('evil', X'4141414141414141')" << "fts3_tokenizer" << "";
    QTest::newRow("schema written") << "PRAGMA writable_schema=ON" << "PRAGMA writable_schema" << "";
    QTest::newRow("index pages written") << "DELETE FROM words_data" << "tablas internas" << "";
}

void TestScriptStatementGuard::sqliteFilesOutsideAreRefused()
{
    QFETCH(QString, sql);
    QFETCH(QString, refusal);
    QFETCH(QString, fileLeft);
    testing::ScratchDatabase scratch({QStringLiteral("sqlite"), db::Engine::Sqlite}, QStringLiteral("guard"));
    scratch.database().execute(QStringLiteral("CREATE TABLE precious (x TEXT)"));
    scratch.database().execute(QStringLiteral("CREATE VIRTUAL TABLE words USING fts5(x)"));
    scratch.database().execute(QStringLiteral("INSERT INTO words VALUES ('hola')"));
    const QString outside = scratch.folder() + QStringLiteral("/outside");
    QDir().mkpath(outside);

    const QString statement = sql.contains(QLatin1String("%1")) ? sql.arg(outside) : sql;
    const QString error = scriptRuns(scratch.database(), statement, sql.startsWith(QLatin1String("SELECT")));
    QVERIFY2(error.contains(refusal) && error.contains(QLatin1String("Por seguridad")), qPrintable(error));
    if (!fileLeft.isEmpty())
        QVERIFY(!QFile::exists(outside + QLatin1Char('/') + fileLeft));
    QCOMPARE(scratch.database().scalar(QStringLiteral("PRAGMA journal_mode")).toString(), QStringLiteral("wal"));
    QCOMPARE(scratch.database().scalar(QStringLiteral("SELECT count(*) FROM words WHERE words MATCH 'hola'")).toInt(), 1);
}

void TestScriptStatementGuard::sqliteTokenizerCannotBeRegisteredOnAnyConnection()
{
    // Not even the program's own statements can hand SQLite a tokenizer at an address: the
    // connection is opened with that switched off, so the table below never reaches it.
    testing::ScratchDatabase scratch({QStringLiteral("sqlite"), db::Engine::Sqlite}, QStringLiteral("guard"));
    db::Database &database = scratch.database();
    QVERIFY_THROWS_EXCEPTION(DbError, database.scalar(QStringLiteral("SELECT fts3_tokenizer('evil', X'4141414141414141')")));
    QVERIFY_THROWS_EXCEPTION(DbError, database.execute(QStringLiteral("CREATE VIRTUAL TABLE temp.t USING fts3(tokenize=evil)")));
    QCOMPARE(database.scalar(QStringLiteral("SELECT 1")).toInt(), 1);
}

void TestScriptStatementGuard::sqliteReadsAndTheProgramsOwnWorkGoOn()
{
    testing::ScratchDatabase scratch({QStringLiteral("sqlite"), db::Engine::Sqlite}, QStringLiteral("guard"));
    db::Database &database = scratch.database();
    database.execute(QStringLiteral("CREATE TABLE precious (x TEXT)"));
    QCOMPARE(scriptRuns(database, QStringLiteral("INSERT INTO precious VALUES ('a')")), QString());
    QCOMPARE(scriptRuns(database, QStringLiteral("PRAGMA table_info(precious)"), true), QString());
    QCOMPARE(scriptRuns(database, QStringLiteral("PRAGMA user_version"), true), QString());

    // Once the script's statement is done, the connection is the program's again.
    const QString other = scratch.folder() + QStringLiteral("/other.db");
    database.execute(QStringLiteral("ATTACH DATABASE ? AS o"), {other});
    database.execute(QStringLiteral("CREATE TABLE o.t (x)"));
    database.execute(QStringLiteral("DETACH DATABASE o"));
    QVERIFY(QFile::exists(other));
}

void TestScriptStatementGuard::mariaDbServerFilesAndOtherSchemasAreRefused()
{
    if (testing::backEnds().size() < 2)
        QSKIP("no MariaDB server named in PARVELA_TEST_MARIADB");
    const testing::BackEnd mariaDb = testing::backEnds().at(1);
    testing::ScratchDatabase company(mariaDb, QStringLiteral("guard"));
    testing::ScratchDatabase foreign(mariaDb, QStringLiteral("foreign"));
    foreign.database().execute(QStringLiteral("CREATE TABLE precious (x VARCHAR(10))"));
    foreign.database().execute(QStringLiteral("INSERT INTO precious VALUES ('keep')"));
    db::Database &database = company.database();
    database.execute(QStringLiteral("CREATE TABLE t (x VARCHAR(10))"));
    const QString schema = foreign.spec().database;

    const struct {
        QString sql;
        QString refusal;
    } refused[] = {
        {QStringLiteral("LOAD DATA INFILE '/etc/passwd' INTO TABLE t"), QStringLiteral("LOAD DATA")},
        {QStringLiteral("SELECT x FROM t INTO OUTFILE '/tmp/parvela-out'"), QStringLiteral("INTO OUTFILE")},
        {QStringLiteral("SELECT LOAD_FILE('/etc/passwd')"), QStringLiteral("LOAD_FILE")},
        {QStringLiteral("DELETE FROM `%1`.precious").arg(schema), schema},
        {QStringLiteral("SELECT * FROM mysql.user"), QStringLiteral("mysql")},
        {QStringLiteral("USE `%1`").arg(schema), schema},
    };
    for (const auto &statement : refused) {
        const QString error = scriptRuns(database, statement.sql);
        QVERIFY2(error.contains(statement.refusal) && error.contains(QLatin1String("Por seguridad")),
                 qPrintable(statement.sql + QStringLiteral(" -> ") + error));
    }
    QCOMPARE(foreign.database().scalar(QStringLiteral("SELECT COUNT(*) FROM precious")).toInt(), 1);
    QCOMPARE(scriptRuns(database, QStringLiteral("INSERT INTO t VALUES ('mysql.user')")), QString());
    QCOMPARE(scriptRuns(database, QStringLiteral("SELECT d.x FROM t d WHERE d.x <> 'a'"), true), QString());
}

void TestScriptStatementGuard::mariaDbWordsAreReadAsTheServerReadsThem_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<bool>("refused");
    QTest::newRow("in a string") << "SELECT 'LOAD DATA' FROM t" << false;
    QTest::newRow("in a comment") << "SELECT x FROM t -- INTO OUTFILE 'a'" << false;
    QTest::newRow("executable comment") << "SELECT x FROM t /*!50000 INTO OUTFILE '/tmp/a' */" << true;
    QTest::newRow("quoted schema") << "SELECT * FROM `Otra`.`t`" << true;
    QTest::newRow("show from") << "SHOW TABLES FROM otra" << true;
    QTest::newRow("own schema") << "SELECT * FROM empresa.t" << false;
    QTest::newRow("split words") << "LOAD\n/* c */ DATA INFILE 'f' INTO TABLE t" << true;
}

void TestScriptStatementGuard::mariaDbWordsAreReadAsTheServerReadsThem()
{
    QFETCH(QString, sql);
    QFETCH(bool, refused);
    QCOMPARE(!ScriptStatementGuard::mariaDbRefusal(sql, {QStringLiteral("otra"), QStringLiteral("mysql")}).isEmpty(),
             refused);
}

QTEST_GUILESS_MAIN(TestScriptStatementGuard)
#include "tst_scriptstatementguard.moc"
