// Statements of scripts stay inside the company database: no other file is attached, copied or
// written, no connection setting changed, no server file read or written, no other schema reached,
// whether they run on the program's connection or, as report templates read their queries, on a
// connection of their own on another thread; the program's own statements on the same connection
// are not held back.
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

// Statement runs with execSql, Query opens the query, and TemplateQuery opens it with rows fetched
// on demand.
enum class RunAs { Statement, Query, TemplateQuery };

// Runs a statement as a script's query does (a report template's query reads its rows on demand);
// the error it gives, or empty.
QString scriptRuns(db::Database &database, const QString &sql, RunAs how = RunAs::Statement)
{
    // The query asks for its connection through this callback; here it is always the test's
    // database.
    script::SqlQueryDataSet query([&database] { return &database; });
    query.setSqlText(sql);
    query.setFetchOnDemand(how == RunAs::TemplateQuery);
    try {
        // Only DbError is caught; an empty result means the text ran without one.
        if (how == RunAs::Statement)
            query.execSql();
        else
            query.open();
    } catch (const DbError &error) {
        return error.message();
    }
    return {};
}

// A company schema on the MariaDB server and another one beside it, whose table "precious" no
// statement of the company may reach.
struct MariaDbNeighbours {
    // Both schemas are on one MariaDB server; the second holds the table that refused statements
    // must leave as it is.
    explicit MariaDbNeighbours(const testing::BackEnd &mariaDb)
        : company(mariaDb, QStringLiteral("guard")), foreign(mariaDb, QStringLiteral("foreign"))
    {
        foreign.database().execute(QStringLiteral("CREATE TABLE precious (x VARCHAR(10))"));
    }
    testing::ScratchDatabase company;
    testing::ScratchDatabase foreign;
};

} // namespace

class TestScriptStatementGuard : public QObject {
    Q_OBJECT
private slots:
    void sqliteFilesOutsideAreRefused_data();
    void sqliteFilesOutsideAreRefused();
    void sqliteTokenizerCannotBeRegisteredOnAnyConnection();
    void sqliteReadsAndTheProgramsOwnWorkGoOn();
    void oneStatementRunsAtATime_data();
    void oneStatementRunsAtATime();
    void mariaDbServerFilesAndOtherSchemasAreRefused();
    void mariaDbSessionAndServerStayAsTheProgramSetThem();
    void mariaDbStatementsAreReadAsTheServerRunsThem_data();
    void mariaDbStatementsAreReadAsTheServerRunsThem();
    void mariaDbWordsAreReadAsTheServerReadsThem_data();
    void mariaDbWordsAreReadAsTheServerReadsThem();
    void mariaDbStatementsEndWhereTheServerEndsThem_data();
    void mariaDbStatementsEndWhereTheServerEndsThem();
};

void TestScriptStatementGuard::sqliteFilesOutsideAreRefused_data()
{
    // An empty refusal: the text is refused, though not for reaching outside (it holds two
    // statements).
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QString>("refusal");
    QTest::addColumn<QString>("fileLeft");
    QTest::addColumn<bool>("asTemplate");
    // refusal is a piece of the expected message; fileLeft, when set, names a file that must not
    // appear in the outside folder.
    const struct {
        const char *name;
        QString sql;
        QString refusal;
        QString fileLeft;
    } cases[] = {
        {"attach creates a file", "ATTACH DATABASE '%1/pwned.db' AS p", "ATTACH", "pwned.db"},
        {"vacuum into copies the company", "VACUUM INTO '%1/copy.db'", "VACUUM", "copy.db"},
        {"vacuum", "VACUUM", "VACUUM", ""},
        {"pragma write", "PRAGMA journal_mode=DELETE", "PRAGMA journal_mode", ""},
        {"pragma action", "PRAGMA wal_checkpoint", "PRAGMA wal_checkpoint", ""},
        {"extension", "SELECT load_extension('%1/x.so')", "extensiones", ""},
        {"tokenizer address", "SELECT fts3_tokenizer('simple')", "fts3_tokenizer", ""},
        {"tokenizer at an address", "SELECT fts3_tokenizer('evil', X'4141414141414141')", "fts3_tokenizer", ""},
        {"schema written", "PRAGMA writable_schema=ON", "PRAGMA writable_schema", ""},
        {"index pages written", "DELETE FROM words_data", "tablas internas", ""},
        {"attach after a first statement", "SELECT 1; ATTACH DATABASE '%1/pwned.db' AS p", "", "pwned.db"},
    };
    // Every case runs twice, once as a plain script statement or query and once as a template's
    // query.
    for (const bool asTemplate : {false, true}) {
        for (const auto &refused : cases)
            QTest::addRow("%s%s", refused.name, asTemplate ? " (template)" : "")
                << refused.sql << refused.refusal << refused.fileLeft << asTemplate;
    }
}

void TestScriptStatementGuard::sqliteFilesOutsideAreRefused()
{
    QFETCH(QString, sql);
    QFETCH(QString, refusal);
    QFETCH(QString, fileLeft);
    QFETCH(bool, asTemplate);
    testing::ScratchDatabase scratch({QStringLiteral("sqlite"), db::Engine::Sqlite}, QStringLiteral("guard"));
    scratch.database().execute(QStringLiteral("CREATE TABLE precious (x TEXT)"));
    scratch.database().execute(QStringLiteral("CREATE VIRTUAL TABLE words USING fts5(x)"));
    scratch.database().execute(QStringLiteral("INSERT INTO words VALUES ('hola')"));
    const QString outside = scratch.folder() + QStringLiteral("/outside");
    QDir().mkpath(outside);

    // %1 becomes a folder beside the database file, so a file written there would be found.
    const QString statement = sql.contains(QLatin1String("%1")) ? sql.arg(outside) : sql;
    // A SELECT runs as a query and anything else as a statement, unless the row is a template one.
    const RunAs how = asTemplate ? RunAs::TemplateQuery : sql.startsWith(QLatin1String("SELECT")) ? RunAs::Query : RunAs::Statement;
    const QString error = scriptRuns(scratch.database(), statement, how);
    // With a named refusal the message must carry it and the "Por seguridad" prefix; with none,
    // any error passes.
    QVERIFY2(refusal.isEmpty() ? !error.isEmpty() : error.contains(refusal) && error.contains(QLatin1String("Por seguridad")),
             qPrintable(error));
    if (!fileLeft.isEmpty())
        QVERIFY(!QFile::exists(outside + QLatin1Char('/') + fileLeft));
    QCOMPARE(scratch.database().scalar(QStringLiteral("PRAGMA journal_mode")).toString(), QStringLiteral("wal"));
    // The full-text table still finds its word, so a refused write to its internal table left the
    // index whole.
    QCOMPARE(scratch.database().scalar(QStringLiteral("SELECT count(*) FROM words WHERE words MATCH 'hola'")).toInt(), 1);
}

void TestScriptStatementGuard::sqliteTokenizerCannotBeRegisteredOnAnyConnection()
{
    // Not even the program's own statements can hand SQLite a tokenizer at an address: the
    // connection is opened with that switched off, so the table below never reaches it.
    testing::ScratchDatabase scratch({QStringLiteral("sqlite"), db::Engine::Sqlite}, QStringLiteral("guard"));
    db::Database &database = scratch.database();
    QVERIFY_THROWS_EXCEPTION(DbError, database.scalar(QStringLiteral("SELECT fts3_tokenizer('evil', X'4141414141414141')")));
    // Creating a table that names such a tokenizer is refused as well.
    QVERIFY_THROWS_EXCEPTION(DbError, database.execute(QStringLiteral("CREATE VIRTUAL TABLE temp.t USING fts3(tokenize=evil)")));
    // The connection still answers after both refusals.
    QCOMPARE(database.scalar(QStringLiteral("SELECT 1")).toInt(), 1);
}

void TestScriptStatementGuard::sqliteReadsAndTheProgramsOwnWorkGoOn()
{
    testing::ScratchDatabase scratch({QStringLiteral("sqlite"), db::Engine::Sqlite}, QStringLiteral("guard"));
    db::Database &database = scratch.database();
    database.execute(QStringLiteral("CREATE TABLE precious (x TEXT)"));
    QCOMPARE(scriptRuns(database, QStringLiteral("INSERT INTO precious VALUES ('a')")), QString());
    QCOMPARE(scriptRuns(database, QStringLiteral("PRAGMA table_info(precious)"), RunAs::TemplateQuery), QString());
    QCOMPARE(scriptRuns(database, QStringLiteral("PRAGMA user_version"), RunAs::Query), QString());

    // Once the script's statement is done, the connection is the program's again: its own
    // maintenance may attach files and write a virtual table's own tables.
    database.execute(QStringLiteral("CREATE VIRTUAL TABLE words USING fts5(x)"));
    database.execute(QStringLiteral("DELETE FROM words_data WHERE id > 10"));
    const QString other = scratch.folder() + QStringLiteral("/other.db");
    // The file name is bound as a parameter; attaching, writing and detaching all pass as the
    // program's own statements.
    database.execute(QStringLiteral("ATTACH DATABASE ? AS o"), {other});
    database.execute(QStringLiteral("CREATE TABLE o.t (x)"));
    database.execute(QStringLiteral("DETACH DATABASE o"));
    // The attached file really was written beside the company database.
    QVERIFY(QFile::exists(other));
}

void TestScriptStatementGuard::oneStatementRunsAtATime_data()
{
    // Each text runs twice on one query, as a script's statement, a script's query and a
    // template's query, on each back end; a refused text runs none of its statements.
    QTest::addColumn<QString>("sql");
    QTest::addColumn<bool>("refused");
    const QString insert = QStringLiteral("INSERT INTO t VALUES ('a;b')");
    // Any second statement is refused, also after an empty one or after a comment.
    QTest::newRow("two statements") << insert + "; " + insert << true;
    QTest::newRow("a second after an empty one") << insert + ";;\n" + insert + ";" << true;
    QTest::newRow("a second after a comment") << insert + "; -- first\nDELETE FROM t" << true;
    // Trailing text that is no statement still counts as a second one.
    QTest::newRow("text that is no statement") << insert + "; x" << true;
    // A single semicolon, blanks, comments or empty statements after the first are no second
    // statement.
    QTest::newRow("a semicolon") << insert + ";" << false;
    QTest::newRow("a semicolon and blanks") << insert + "; \n\t" << false;
    QTest::newRow("a line comment after the semicolon") << insert + "; -- done" << false;
    QTest::newRow("a block comment after the semicolon") << insert + ";\n/* done; */\n" << false;
    QTest::newRow("empty statements after") << insert + ";;" << false;
    // Semicolons inside comments split nothing.
    QTest::newRow("semicolons in comments") << insert + " -- ; DELETE FROM t\n/* ; DELETE FROM t */" << false;
}

void TestScriptStatementGuard::oneStatementRunsAtATime()
{
    QFETCH(QString, sql);
    QFETCH(bool, refused);
    for (const testing::BackEnd &backEnd : testing::backEnds()) {
        // A fresh database per back end; each mode starts from an empty table.
        testing::ScratchDatabase scratch(backEnd, QStringLiteral("single"));
        db::Database &database = scratch.database();
        database.execute(QStringLiteral("CREATE TABLE t (x VARCHAR(10))"));
        for (const RunAs how : {RunAs::Statement, RunAs::Query, RunAs::TemplateQuery}) {
            database.execute(QStringLiteral("DELETE FROM t"));
            script::SqlQueryDataSet query([&database] { return &database; });
            query.setSqlText(sql);
            query.setFetchOnDemand(how == RunAs::TemplateQuery);
            // Each text runs twice on the same query object, so the outcome must hold on a second
            // run too.
            for (int run = 1; run <= 2; ++run) {
                QString error;
                try {
                    if (how == RunAs::Statement)
                        query.execSql();
                    else
                        query.close(), query.open();
                } catch (const DbError &failure) {
                    error = failure.message();
                }
                const QString where = QStringLiteral("%1 %2 run %3: %4").arg(backEnd.name).arg(int(how)).arg(run).arg(error);
                // A refusal starts with the message for more than one statement; an allowed text
                // gives no error.
                QVERIFY2(refused ? error.startsWith(QStringLiteral("La consulta lleva más de una instrucción SQL")) : error.isEmpty(),
                         qPrintable(where));
                // The value 'a;b' shows the semicolon inside the text split nothing. A refused
                // text leaves 0 rows, none of its statements having run; an allowed one adds a row
                // per run, 1 after the first and 2 after the second.
                QVERIFY2(database.scalar(QStringLiteral("SELECT COUNT(*) FROM t WHERE x = 'a;b'")).toInt() == (refused ? 0 : run),
                         qPrintable(where));
            }
        }
    }
}

void TestScriptStatementGuard::mariaDbServerFilesAndOtherSchemasAreRefused()
{
    // The second back end is taken as the MariaDB server; without it the test is skipped.
    if (testing::backEnds().size() < 2)
        QSKIP("no MariaDB server named in PARVELA_TEST_MARIADB");
    MariaDbNeighbours schemas(testing::backEnds().at(1));
    schemas.foreign.database().execute(QStringLiteral("INSERT INTO precious VALUES ('keep')"));
    db::Database &database = schemas.company.database();
    database.execute(QStringLiteral("CREATE TABLE t (x VARCHAR(10))"));
    // The neighbouring schema's real name, which the refusals that reach it must carry.
    const QString schema = schemas.foreign.spec().database;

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
    // Each statement is tried as a script statement and as a template query, and must be refused
    // naming its part.
    for (const auto &statement : refused) {
        for (const RunAs how : {RunAs::Statement, RunAs::TemplateQuery}) {
            const QString error = scriptRuns(database, statement.sql, how);
            QVERIFY2(error.contains(statement.refusal) && error.contains(QLatin1String("Por seguridad")),
                     qPrintable(statement.sql + QStringLiteral(" -> ") + error));
        }
    }
    // The neighbour's table still has its one row.
    QCOMPARE(schemas.foreign.database().scalar(QStringLiteral("SELECT COUNT(*) FROM precious")).toInt(), 1);
    // mysql.user inside a text names no schema, and neither does the table alias d before a
    // column.
    QCOMPARE(scriptRuns(database, QStringLiteral("INSERT INTO t VALUES ('mysql.user')")), QString());
    QCOMPARE(scriptRuns(database, QStringLiteral("SELECT d.x FROM t d WHERE d.x <> 'a'"), RunAs::TemplateQuery), QString());
}

void TestScriptStatementGuard::mariaDbSessionAndServerStayAsTheProgramSetThem()
{
    if (testing::backEnds().size() < 2)
        QSKIP("no MariaDB server named in PARVELA_TEST_MARIADB");
    MariaDbNeighbours schemas(testing::backEnds().at(1));
    db::Database &database = schemas.company.database();
    // The session mode and the server log file are read first, to be compared afterwards.
    const QString sessionMode = database.scalar(QStringLiteral("SELECT @@SESSION.sql_mode")).toString();
    const QString logFile = database.scalar(QStringLiteral("SELECT @@GLOBAL.general_log_file")).toString();

    for (const QString &sql : {QStringLiteral("SET SESSION sql_mode='ANSI_QUOTES'"), QStringLiteral("SET sql_mode=''"),
                               QStringLiteral("SET GLOBAL general_log_file='%1/intruso.log'").arg(schemas.company.folder()),
                               QStringLiteral("SET GLOBAL general_log=1"), QStringLiteral("INSTALL SONAME 'ha_blackhole'"),
                               QStringLiteral("CREATE FUNCTION f RETURNS STRING SONAME 'x.so'"),
                               QStringLiteral("CREATE USER intruso IDENTIFIED BY 'x'"),
                               QStringLiteral("GRANT ALL ON *.* TO parvela")}) {
        const QString error = scriptRuns(database, sql);
        // Each text must be refused, with the message starting with the security prefix.
        QVERIFY2(error.startsWith(QStringLiteral("Por seguridad")), qPrintable(sql + QStringLiteral(" -> ") + error));
    }
    // Neither the session setting nor the server setting moved.
    QCOMPARE(database.scalar(QStringLiteral("SELECT @@SESSION.sql_mode")).toString(), sessionMode);
    QCOMPARE(database.scalar(QStringLiteral("SELECT @@GLOBAL.general_log_file")).toString(), logFile);

    // Whatever the session's quoting rules are, the guard reads the statement by them.
    const QString schema = schemas.foreign.spec().database;
    // With an empty sql_mode a backslash escapes the quote, so 'a\'' is one text and LOAD_FILE
    // lies outside it; the trailing -- ' is a comment.
    database.execute(QStringLiteral("SET SESSION sql_mode = ''"));
    QVERIFY(scriptRuns(database, QStringLiteral("SELECT 'a\\'' AS z, LOAD_FILE('/etc/hostname') -- '"), RunAs::Query)
                .startsWith(QStringLiteral("Por seguridad")));
    // Under ANSI_QUOTES double quotes name a schema and a table, so this reaches the neighbour.
    database.execute(QStringLiteral("SET SESSION sql_mode = 'ANSI_QUOTES'"));
    QVERIFY(scriptRuns(database, QStringLiteral("SELECT x FROM \"%1\".\"precious\"").arg(schema), RunAs::Query)
                .startsWith(QStringLiteral("Por seguridad")));
    // The program's own mode is put back.
    database.execute(QStringLiteral("SET SESSION sql_mode = '%1'").arg(sessionMode));
}

void TestScriptStatementGuard::mariaDbStatementsAreReadAsTheServerRunsThem_data()
{
    // %1 stands for another schema, %2 for a folder the server may write in. Every statement runs
    // on the server without the guard; under it, the guard refuses it naming `refusal`, or lets
    // it run when that is empty. An empty sessionMode keeps the program's own sql_mode.
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QString>("sessionMode");
    QTest::addColumn<QString>("refusal");
    const QString file = QStringLiteral("LOAD_FILE('/etc/hostname')");
    const QString escapes = QStringLiteral("STRICT_ALL_TABLES");
    // 1--1 is one minus minus one: -- with no blank after it starts no comment, so LOAD_FILE is
    // live.
    QTest::newRow("minus minus reads a file") << "SELECT 1--1 AS n, " + file + " AS f" << "" << "LOAD_FILE";
    QTest::newRow("minus minus writes a file") << "SELECT 1--1 AS n INTO OUTFILE '%2/out.txt'" << "" << "INTO OUTFILE";
    QTest::newRow("minus minus reads another schema") << "SELECT 1--1 AS n, x FROM `%1`.precious" << "" << "%1";
    // The refusal names SQL_MODE in capitals.
    QTest::newRow("minus minus sets the session") << "SET @a = 1--1, sql_mode = 'ANSI_QUOTES'" << "" << "SQL_MODE";
    // A -- comment ends at its newline, so the next line runs.
    QTest::newRow("line comment ends with its line") << "SELECT 1 -- note\n, " + file << "" << "LOAD_FILE";
    QTest::newRow("block comment ends at its first close") << "SELECT 1 /* a /* b */, " + file + " /* c */" << "" << "LOAD_FILE";
    QTest::newRow("executable comment") << "SELECT 1 /*! , " + file + " */" << "" << "/*!";
    QTest::newRow("versioned executable comment") << "SELECT 1 /*!50110 , " + file + " */" << "" << "/*!";
    QTest::newRow("MariaDB executable comment") << "SELECT 1 /*M! , " + file + " */" << "" << "/*!";
    QTest::newRow("versioned MariaDB executable comment") << "SELECT 1 /*M!100100 , " + file + " */" << "" << "/*!";
    // Backslash escapes are on in this mode, yet inside backquotes a backslash is plain, so `a\`
    // closes the name.
    QTest::newRow("backslash does not end a name") << "SELECT 1 AS `a\\`, " + file + " AS b" << escapes << "LOAD_FILE";
    // `a``` is the name a` closed by the last backquote.
    QTest::newRow("doubled backquote stays in the name") << "SELECT 1 AS `a```, " + file + " AS b" << "" << "LOAD_FILE";
    // A text after a character set introducer escapes its quote like any other text.
    QTest::newRow("introduced text escapes its quote") << "SELECT _utf8mb4'a\\'' AS z, " + file + " -- '" << escapes << "LOAD_FILE";
    // A compound statement that builds another at run time is refused on its first word.
    QTest::newRow("block of statements")
        << "BEGIN NOT ATOMIC EXECUTE IMMEDIATE CONCAT('SET @f = LOAD', '_FILE(''/etc/hostname'')'); END" << "" << "BEGIN";
    QTest::newRow("conditional block") << "IF 1 THEN SET SESSION sql_mode = 'ANSI_QUOTES'; END IF" << "" << "IF";
    QTest::newRow("table files elsewhere") << "CREATE TABLE w (x INT) DATA DIRECTORY = '%2'" << "" << "DATA DIRECTORY";
    QTest::newRow("another schema dropped") << "DROP DATABASE `%1`" << "" << "DROP DATABASE";
    QTest::newRow("stored procedure") << "CREATE PROCEDURE p() SET SESSION sql_mode = 'ANSI_QUOTES'" << "" << "CREATE PROCEDURE";

    // Rows from here on must run with no refusal.
    QTest::newRow("line comment") << "SELECT 1 -- , " + file << "" << "";
    // A tab counts as the blank after --.
    QTest::newRow("line comment after a tab") << "SELECT 1 --\t, " + file << "" << "";
    // -- at the very end is still a comment.
    QTest::newRow("line comment at the end") << "SELECT 1 --" << "" << "";
    QTest::newRow("hash comment") << "SELECT 1 # , " + file << "" << "";
    QTest::newRow("block comment") << "SELECT 1 /* , " + file + " */ + 1" << "" << "";
    QTest::newRow("dashes in texts") << "SELECT 'a--b' AS a, '-- , LOAD_FILE(1)' AS b" << "" << "";
    // `a``, ... AS ``b` is one name holding everything between its outer backquotes.
    QTest::newRow("doubled backquote in a name") << "SELECT 1 AS `a``, " + file + " AS ``b`" << "" << "";
    QTest::newRow("minus a negative number") << "SELECT 1--1 AS n" << "" << "";
}

void TestScriptStatementGuard::mariaDbStatementsAreReadAsTheServerRunsThem()
{
    QFETCH(QString, sql);
    QFETCH(QString, sessionMode);
    QFETCH(QString, refusal);
    if (testing::backEnds().size() < 2)
        QSKIP("no MariaDB server named in PARVELA_TEST_MARIADB");
    MariaDbNeighbours schemas(testing::backEnds().at(1));
    db::Database &database = schemas.company.database();
    // An empty column keeps the program's sql_mode.
    if (!sessionMode.isEmpty())
        database.execute(QStringLiteral("SET SESSION sql_mode = '%1'").arg(sessionMode));
    const QString schema = schemas.foreign.spec().database;
    // The placeholders get the neighbouring schema and the company's folder.
    const QString statement = QString(sql).replace(QLatin1String("%1"), schema).replace(QLatin1String("%2"), schemas.company.folder());

    const QString error = scriptRuns(database, statement);
    if (refusal.isEmpty())
        QCOMPARE(error, QString());
    else
        QVERIFY2(error.startsWith(QLatin1String("Por seguridad")) && error.contains(QString(refusal).replace(QLatin1String("%1"), schema)),
                 qPrintable(error));
    // The same statement then runs without the guard, so a refusal above comes from the guard and
    // not from the server.
    try {
        database.execute(statement);
    } catch (const DbError &unguarded) {
        QFAIL(qPrintable(QStringLiteral("the server itself refuses it: ") + unguarded.message()));
    }
}

void TestScriptStatementGuard::mariaDbWordsAreReadAsTheServerReadsThem_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QString>("sqlMode");
    QTest::addColumn<bool>("refused");
    const QString own = QStringLiteral("NO_BACKSLASH_ESCAPES");
    // These rows call mariaDbRefusal directly, with no server: otra and mysql are the forbidden
    // schemas and the quoting comes from sqlMode.
    QTest::newRow("in a string") << "SELECT 'LOAD DATA' FROM t" << own << false;
    QTest::newRow("in a comment") << "SELECT x FROM t -- INTO OUTFILE 'a'" << own << false;
    // After a NUL inside a # comment the rest is expected to be refused, not taken as comment.
    QTest::newRow("NUL") << QStringLiteral("SELECT 1 # ") + QChar(0) + QStringLiteral(", LOAD_FILE('F')") << own << true;
    // A no-break space after -- is no blank here, so LOAD_FILE is live.
    QTest::newRow("blank beyond ASCII makes no comment") << QStringLiteral("SELECT 1--\u00a0, LOAD_FILE('F')") << own << true;
    QTest::newRow("executable comment") << "SELECT x FROM t /*!50000 INTO OUTFILE '/tmp/a' */" << own << true;
    QTest::newRow("quoted schema") << "SELECT * FROM `Otra`.`t`" << own << true;
    // SHOW ... FROM names another schema.
    QTest::newRow("show from") << "SHOW TABLES FROM otra" << own << true;
    // A schema outside the forbidden list passes.
    QTest::newRow("own schema") << "SELECT * FROM empresa.t" << own << false;
    // Words split by a newline and a comment still read as LOAD DATA.
    QTest::newRow("split words") << "LOAD\n/* c */ DATA INFILE 'f' INTO TABLE t" << own << true;
    // With ANSI_QUOTES "otra" is a schema; without it, a double-quoted text.
    QTest::newRow("double quotes name a schema") << "SELECT x FROM \"otra\".\"s\"" << "ANSI_QUOTES,NO_BACKSLASH_ESCAPES" << true;
    QTest::newRow("double quotes are a text") << "SELECT x FROM t WHERE y = \"otra.s\"" << own << false;
    // Under mode '' the backslash escapes the quote, the text ends after it and LOAD_FILE is live;
    // under NO_BACKSLASH_ESCAPES the text ends at the backslash and LOAD_FILE sits in the --
    // comment.
    QTest::newRow("backslash escapes the quote") << "SELECT 'a\\'' AS z, LOAD_FILE('F') -- '" << "" << true;
    QTest::newRow("backslash is a character") << "SELECT 'a\\' AS z -- ', LOAD_FILE('F')" << own << false;
    QTest::newRow("sql_mode") << "SET SESSION sql_mode='ANSI_QUOTES'" << own << true;
    QTest::newRow("sql_mode by @@") << "set @@sql_mode = ''" << own << true;
    // A system variable after a user variable in one SET is still caught.
    QTest::newRow("hidden after a user variable") << "SET @a = (1, 2), character_set_client = 'big5'" << own << true;
    QTest::newRow("statement variable") << "SET STATEMENT max_statement_time=0 FOR SELECT 1" << own << true;
    QTest::newRow("global log file") << "SET GLOBAL general_log_file='/tmp/x'" << own << true;
    QTest::newRow("names") << "SET NAMES latin1" << own << true;
    // User variables alone pass, as does a column named sql_mode in UPDATE ... SET.
    QTest::newRow("user variables") << "SET @total = 5, @b := (SELECT 1)" << own << false;
    QTest::newRow("update set") << "UPDATE t SET sql_mode = 'x', y = 2" << own << false;
    QTest::newRow("plugin") << "INSTALL SONAME 'ha_blackhole'" << own << true;
    QTest::newRow("function from a library") << "CREATE FUNCTION f RETURNS STRING SONAME 'x.so'" << own << true;
    QTest::newRow("grant") << "GRANT ALL ON *.* TO 'a'@'%'" << own << true;
    QTest::newRow("create user") << "CREATE USER intruso IDENTIFIED BY 'x'" << own << true;
    QTest::newRow("create or replace user") << "CREATE OR REPLACE USER intruso" << own << true;
    QTest::newRow("alter user") << "ALTER USER parvela IDENTIFIED BY 'x'" << own << true;
    QTest::newRow("built statement") << "EXECUTE IMMEDIATE CONCAT('SELECT LOAD', '_FILE(1)')" << own << true;
    QTest::newRow("event") << "CREATE EVENT e ON SCHEDULE EVERY 1 SECOND DO DELETE FROM t" << own << true;
    // A table whose name starts with user is no USER statement.
    QTest::newRow("own table named user") << "CREATE TABLE user_notes (x INT)" << own << false;
}

void TestScriptStatementGuard::mariaDbWordsAreReadAsTheServerReadsThem()
{
    QFETCH(QString, sql);
    QFETCH(QString, sqlMode);
    QFETCH(bool, refused);
    const QString refusal = parvela::db::mariaDbRefusal(sql, {QStringLiteral("otra"), QStringLiteral("mysql")},
                                                        parvela::db::MariaDbQuoting::fromSqlMode(sqlMode));
    // Refused exactly when the returned text is not empty.
    QVERIFY2(refusal.isEmpty() != refused, qPrintable(refusal));
    if (refused)
        QVERIFY(refusal.startsWith(QStringLiteral("Por seguridad")));
}

void TestScriptStatementGuard::mariaDbStatementsEndWhereTheServerEndsThem_data()
{
    // The first statement handed to the server, and whether another one follows it.
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QString>("sqlMode");
    QTest::addColumn<QString>("first");
    QTest::addColumn<bool>("more");
    const QString own = QStringLiteral("NO_BACKSLASH_ESCAPES");
    // A comment after the semicolon is no further statement, and the first one ends before its
    // semicolon.
    QTest::newRow("ends before its semicolon") << "SELECT 1; -- done" << own << "SELECT 1" << false;
    QTest::newRow("semicolon in a quoted name") << "SELECT 1 AS `a;b`" << own << "SELECT 1 AS `a;b`" << false;
    // Under ANSI_QUOTES "a;b" is a name, so its semicolon does not end the statement.
    QTest::newRow("semicolon in a double-quoted name") << "SELECT \"a;b\" FROM t;" << "ANSI_QUOTES" << "SELECT \"a;b\" FROM t" << false;
    // With backslash escapes on, 'a\'; SELECT 2' is one text, so it is all one statement; under
    // NO_BACKSLASH_ESCAPES the text is 'a\' and the semicolon after it ends the statement.
    QTest::newRow("escaped quote keeps the text open") << "SELECT 'a\\'; SELECT 2'" << "" << "SELECT 'a\\'; SELECT 2'" << false;
    QTest::newRow("backslash is a character") << "SELECT 'a\\'; SELECT 2'" << own << "SELECT 'a\\'" << true;
    // A # comment runs to the end of the line, hiding the semicolon.
    QTest::newRow("hash comment") << "SELECT 1 # ; SELECT 2" << own << "SELECT 1 # ; SELECT 2" << false;
    // 1--1 opens no comment, so the semicolon splits.
    QTest::newRow("minus minus without a blank") << "SELECT 1--1; SELECT 2" << own << "SELECT 1--1" << true;
}

void TestScriptStatementGuard::mariaDbStatementsEndWhereTheServerEndsThem()
{
    QFETCH(QString, sql);
    QFETCH(QString, sqlMode);
    QFETCH(QString, first);
    QFETCH(bool, more);
    const parvela::db::FirstStatement got = parvela::db::mariaDbFirstStatement(sql, parvela::db::MariaDbQuoting::fromSqlMode(sqlMode));
    QCOMPARE(got.text, first);
    QCOMPARE(got.moreFollow, more);
}

QTEST_GUILESS_MAIN(TestScriptStatementGuard)
#include "tst_scriptstatementguard.moc"
