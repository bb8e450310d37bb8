// The connection layer: opening, errors as the pipeline needs them, transactions, bound dates, the
// registered Access functions, statement splitting.
#include "platform/db/Database.h"
#include "platform/db/SqlDates.h"
#include "platform/db/SqlScript.h"
#include "platform/db/SqliteFunctions.h"
#include "platform/db/TransactionGuard.h"
#include "support/BackEnds.h"
#include "support/PermissionChecks.h"

#include <QFile>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

using namespace parvela;
using namespace parvela::db;
using parvela::testing::ScratchDatabase;

// Slots whose _data function calls testing::addBackEndRows run once for each row it adds, and
// their bodies pick up that row's back end through testing::currentBackEnd; the remaining slots
// supply their own rows or have none.
class TestDatabase : public QObject {
    Q_OBJECT
private slots:
    void connectionStringParsing_data();
    void connectionStringParsing();
    void openRefusesMissingAndForeignFiles();
    void unsupportedTypeSaysSo();
    void companyDatabaseIsNeverMadeFromAnEmptyFile();
    void readOnlyFolderIsNamed_data();
    void readOnlyFolderIsNamed();
    void fullDatabaseIsToldInThePersonsLanguage();

    void duplicateKeyIsToldApart_data() { testing::addBackEndRows(); }
    void duplicateKeyIsToldApart();
    void guardRollsBackOnException_data() { testing::addBackEndRows(); }
    void guardRollsBackOnException();
    void awkwardTextsAndDatesRoundTrip_data() { testing::addBackEndRows(); }
    void awkwardTextsAndDatesRoundTrip();
    void datesReadBackExactly_data() { testing::addBackEndRows(); }
    void datesReadBackExactly();

    void accessFunctions_data();
    void accessFunctions();
    void likeFoldsUnicode_data();
    void likeFoldsUnicode();
    void datesInEveryForm_data();
    void datesInEveryForm();
    void scriptSplitting_data();
    void scriptSplitting();
};

// Each row names the engine a type and connection string should give; the file column is relative
// to a temporary base folder, and an empty one means the spec's filePath must be a null QString.
void TestDatabase::connectionStringParsing_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("cs");
    QTest::addColumn<int>("engine");
    QTest::addColumn<QString>("file");      // relative to the base folder
    QTest::addColumn<QString>("database");

    QTest::newRow("jet") << "MSACCESS" << "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=DB.mdb;Persist Security Info=False"
                         << int(Engine::Sqlite) << "DB.mdb" << "";
    QTest::newRow("no type is Access") << "" << "Data Source=\"DB.mdb\"" << int(Engine::Sqlite) << "DB.mdb" << "";
    // Expects keys to match in lower case, spaces around key and value to be dropped, and the
    // trailing semicolon to add nothing.
    QTest::newRow("key case and spaces") << "msaccess" << " data source = DB.mdb ;" << int(Engine::Sqlite) << "DB.mdb" << "";
    QTest::newRow("mysql") << "MYSQL" << "Server=127.0.0.1;Port=3307;Database=conta;Uid=u;Pwd=p" << int(Engine::MariaDb)
                           << "" << "conta";
    // MSSQL is recognised by parse but yields Engine::Unsupported rather than a throw; opening an
    // unknown type is tested in unsupportedTypeSaysSo.
    QTest::newRow("mssql") << "MSSQL" << "Data Source=x" << int(Engine::Unsupported) << "" << "";
}

void TestDatabase::connectionStringParsing()
{
    QFETCH(QString, type);
    QFETCH(QString, cs);
    QFETCH(int, engine);
    QFETCH(QString, file);
    QFETCH(QString, database);
    QTemporaryDir base;
    // Passing the base folder lets parse turn the relative Data Source into a full path, which is
    // what the file comparison expects.
    const ConnectionSpec spec = ConnectionSpec::parse(type, cs, base.path());
    QCOMPARE(int(spec.engine), engine);
    QCOMPARE(spec.filePath, file.isEmpty() ? QString() : base.filePath(file));
    QCOMPARE(spec.database, database);
    // Port, user and password exist only for the MariaDB row, whose string sets 3307, u and p.
    if (spec.engine == Engine::MariaDb) {
        QCOMPARE(spec.port, 3307);
        QCOMPARE(spec.user, QStringLiteral("u"));
        QCOMPARE(spec.password, QStringLiteral("p"));
    }
}

void TestDatabase::openRefusesMissingAndForeignFiles()
{
    QTemporaryDir dir;
    try {
        Database::open(ConnectionSpec::sqliteFile(dir.filePath("DB.mdb")));
        QFAIL("a missing file opened");
    } catch (const DbError &e) {
        QCOMPARE(e.kind(), DbErrorKind::OpenFailed);
        QVERIFY(e.message().contains("DB.mdb"));
    }
    // Opening must not have created an empty database file where the missing one was looked for.
    QVERIFY(!QFile::exists(dir.filePath("DB.mdb")));   // nothing was created in its place

    // 4096 bytes of 'x' carry no database header, so open must refuse rather than treat the file
    // as a new database.
    QFile garbage(dir.filePath("garbage.mdb"));
    QVERIFY(garbage.open(QIODevice::WriteOnly));
    garbage.write(QByteArray(4096, 'x'));
    garbage.close();
    try {
        Database::open(ConnectionSpec::sqliteFile(garbage.fileName()));
        QFAIL("a file that is no database opened");
    } catch (const DbError &e) {
        QCOMPARE(e.kind(), DbErrorKind::OpenFailed);
    }
    // The refused file keeps its 4096 bytes, so open neither truncated nor rewrote it.
    QCOMPARE(QFileInfo(garbage.fileName()).size(), 4096);   // left as it was
}

// The company database, named by the connection string, must be there: an empty file is refused
// by name and left empty, never opened as a new empty database.
void TestDatabase::companyDatabaseIsNeverMadeFromAnEmptyFile()
{
    QTemporaryDir dir;
    QFile empty(dir.filePath("DB.mdb"));
    QVERIFY(empty.open(QIODevice::WriteOnly));
    empty.close();
    try {
        // Going through parse with a relative Data Source resolves it against dir, so the message
        // is expected to carry the full path.
        Database::open(ConnectionSpec::parse("MSACCESS", "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=DB.mdb", dir.path()));
        QFAIL("an empty file opened as the company database");
    } catch (const DbError &e) {
        QCOMPARE(e.kind(), DbErrorKind::OpenFailed);
        QVERIFY2(e.message().contains(dir.filePath("DB.mdb")) && e.message().contains("vacío"), qPrintable(e.message()));
    }
    QCOMPARE(QFileInfo(empty.fileName()).size(), 0);
    // No write-ahead log beside the file, so the refusal came before the file was opened as a
    // database.
    QVERIFY(!QFile::exists(dir.filePath("DB.mdb-wal")));
}

// A database in write-ahead mode in a folder the user may not write to: the message says that the
// folder is read-only, not that the file is no database; also when working files were left beside
// it (which let it be read but never saved).
void TestDatabase::readOnlyFolderIsNamed_data()
{
    QTest::addColumn<bool>("leftovers");
    QTest::newRow("clean") << false;
    QTest::newRow("working files left") << true;
}

void TestDatabase::readOnlyFolderIsNamed()
{
    QFETCH(bool, leftovers);
    QTemporaryDir dir;
    const QString path = dir.filePath("DB.mdb");
    // Unlike a spec parsed from a connection string, one from ConnectionSpec::sqliteFile opens
    // this empty file as a new database, which the test needs in order to have real content.
    QFile(path).open(QIODevice::WriteOnly);
    {
        auto db = Database::open(ConnectionSpec::sqliteFile(path));
        db->execute("CREATE TABLE t (a INTEGER)");
        // The -wal and -shm files exist only while the connection is open, so they are copied
        // inside this scope and only when the row asks for leftovers.
        for (const char *suffix : {"-wal", "-shm"})
            QVERIFY(!leftovers || QFile::copy(path + suffix, dir.filePath(QStringLiteral("kept") + suffix)));
    }
    // Closing the connection removed its log, so without leftovers the folder holds only the
    // database file.
    QVERIFY(!QFile::exists(path + "-wal"));
    for (const char *suffix : {"-wal", "-shm"})
        QVERIFY(!leftovers || QFile::rename(dir.filePath(QStringLiteral("kept") + suffix), path + suffix));
    // The owner keeps read and search rights but loses write, so the file can be found but nothing
    // can be created beside it.
    QVERIFY(QFile::setPermissions(dir.path(), QFileDevice::ReadOwner | QFileDevice::ExeOwner));
    QString message;
    {
        testing::PermissionChecksApply asUser;
        // If open succeeds nothing is thrown, message stays empty and the check below fails.
        try {
            Database::open(ConnectionSpec::sqliteFile(path));
        } catch (const DbError &e) {
            message = e.message();
        }
    }
    // Write permission comes back before the checks, so QTemporaryDir can still delete the folder
    // when a check fails.
    QFile::setPermissions(dir.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    QVERIFY2(message.contains("solo lectura") && message.contains(dir.path()), qPrintable(message));
    QVERIFY(!message.contains("no es una base de datos"));
}

// A database that can grow no more (its page limit reached, as a full disk looks to SQLite) is told
// in the person's language first, the library's own words after.
void TestDatabase::fullDatabaseIsToldInThePersonsLanguage()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("DB.mdb");
    QFile(path).open(QIODevice::WriteOnly);
    auto db = Database::open(ConnectionSpec::sqliteFile(path));
    db->execute("CREATE TABLE t (a TEXT)");
    // The limit is set two pages above the current count, so among a hundred rows of 4000
    // characters one must fail to fit.
    const int pages = db->scalar("PRAGMA page_count").toInt();
    db->scalar(QStringLiteral("PRAGMA max_page_count = %1").arg(pages + 2));
    try {
        for (int i = 0; i < 100; ++i)
            db->execute("INSERT INTO t VALUES (?)", {QString(4000, 'x')});
        QFAIL("the page limit was never reached");
    } catch (const DbError &e) {
        // The Spanish text must come first and SQLite's own wording must still follow it.
        QVERIFY2(e.message().startsWith("No queda espacio en el disco"), qPrintable(e.message()));
        QVERIFY2(e.message().contains("database or disk is full"), qPrintable(e.message()));
    }
}

void TestDatabase::unsupportedTypeSaysSo()
{
    try {
        Database::open(ConnectionSpec::parse("ORACLE", "Data Source=x", "."));
        QFAIL("opened an Oracle connection");
    } catch (const DbError &e) {
        // An unknown type fails on open with NoDriver, and the message names the type as given.
        QCOMPARE(e.kind(), DbErrorKind::NoDriver);
        QVERIFY(e.message().contains("ORACLE"));
    }
}

void TestDatabase::duplicateKeyIsToldApart()
{
    ScratchDatabase scratch(testing::currentBackEnd(), "dup");
    Database &db = scratch.database();
    db.execute("CREATE TABLE T (ID VARCHAR(20) NOT NULL PRIMARY KEY, N INTEGER NOT NULL)");
    db.execute("INSERT INTO T (ID, N) VALUES (?, ?)", {"A1", 1});

    // The same key from a second connection, as a second user would store it.
    auto other = scratch.openAnother();
    try {
        other->execute("INSERT INTO T (ID, N) VALUES (?, ?)", {"A1", 2});
        QFAIL("duplicate stored");
    } catch (const DbError &e) {
        QVERIFY2(e.isDuplicateKey(), qPrintable(e.message()));
    }
    try {
        // A NULL in a NOT NULL column also fails, and isDuplicateKey must tell that failure apart
        // from a key clash.
        db.execute("INSERT INTO T (ID, N) VALUES (?, ?)", {"B1", QVariant()});
        QFAIL("null stored in a required column");
    } catch (const DbError &e) {
        QVERIFY(!e.isDuplicateKey());
    }
    // Neither failed insert left a row behind.
    QCOMPARE(db.scalar("SELECT COUNT(*) FROM T").toInt(), 1);
}

void TestDatabase::guardRollsBackOnException()
{
    ScratchDatabase scratch(testing::currentBackEnd(), "guard");
    Database &db = scratch.database();
    db.execute("CREATE TABLE T (ID INTEGER NOT NULL PRIMARY KEY)");
    try {
        TransactionGuard guard(db);
        db.execute("INSERT INTO T (ID) VALUES (1)");
        // The repeated key throws before commit, so the guard is destroyed during unwinding and
        // must undo the first insert too.
        db.execute("INSERT INTO T (ID) VALUES (1)");
        guard.commit();
    } catch (const DbError &) {
    }
    // After the rollback no transaction stays open on the connection and the table is empty.
    QVERIFY(!db.inTransaction());
    QCOMPARE(db.scalar("SELECT COUNT(*) FROM T").toInt(), 0);

    TransactionGuard guard(db);
    db.execute("INSERT INTO T (ID) VALUES (2)");
    guard.commit();
    // Reading through another connection proves commit reached the database instead of staying
    // visible only to this connection.
    QCOMPARE(scratch.openAnother()->scalar("SELECT COUNT(*) FROM T").toInt(), 1);
}

void TestDatabase::awkwardTextsAndDatesRoundTrip()
{
    ScratchDatabase scratch(testing::currentBackEnd(), "texts");
    Database &db = scratch.database();
    db.execute("CREATE TABLE T (ID VARCHAR(40) NOT NULL PRIMARY KEY, F DATETIME NULL)");
    // Keys with a quote, a backslash, LIKE wildcards, accented letters and CJK text, all bound as
    // parameters so none needs escaping in the SQL.
    const QStringList keys{"O'Brien", "back\\slash", "100%", "a_b", "ñandú €", "中文"};
    for (const QString &key : keys)
        db.execute("INSERT INTO T (ID, F) VALUES (?, ?)", {key, QDate(2024, 2, 29)});
    for (const QString &key : keys) {
        QSqlQuery q = db.run("SELECT ID, F FROM T WHERE ID = ?", {key});
        QVERIFY2(q.next(), qPrintable(key));
        QCOMPARE(q.value(0).toString(), key);
        // A QDate stored in a DATETIME column reads back, through parseDateValue, as midnight of
        // that day.
        QCOMPARE(parseDateValue(q.value(1)), QDateTime(QDate(2024, 2, 29), QTime(0, 0)));
    }
    // "%" and "_" in a bound LIKE pattern are wildcards, a backslash is not an escape.
    QCOMPARE(db.scalar("SELECT COUNT(*) FROM T WHERE ID LIKE ?", {db.dialect().likePattern("back\\%")}).toInt(), 1);
    // The lower-case pattern is expected to find exactly the one key O'Brien.
    QCOMPARE(db.scalar("SELECT COUNT(*) FROM T WHERE ID LIKE ?", {db.dialect().likePattern("%o'b%")}).toInt(), 1);
}

// Every date column kind, read by a statement with a bound value and by one without: some MariaDB
// client libraries report no length for dates read through the binary protocol, which emptied them.
void TestDatabase::datesReadBackExactly()
{
    ScratchDatabase scratch(testing::currentBackEnd(), "dates");
    Database &db = scratch.database();
    db.execute("CREATE TABLE T (ID INTEGER NOT NULL PRIMARY KEY, D DATE NULL, F DATETIME NULL, S TIMESTAMP NULL, "
               "N VARCHAR(10))");
    const QList<QDateTime> moments{QDateTime(QDate(2024, 2, 29), QTime(13, 14, 15)),
                                   QDateTime(QDate(1999, 12, 31), QTime(23, 59, 59)),
                                   QDateTime(QDate(2026, 1, 1), QTime(0, 0))};
    // Each moment is written to DATE, DATETIME and TIMESTAMP columns alike, and row 9 leaves all
    // three NULL.
    for (int i = 0; i < moments.size(); ++i)
        db.execute("INSERT INTO T (ID, D, F, S, N) VALUES (?, ?, ?, ?, ?)",
                   {i, moments[i].date(), moments[i], moments[i], QString::number(i)});
    db.execute("INSERT INTO T (ID, N) VALUES (9, 'none')");
    for (int i = 0; i < moments.size(); ++i) {
        for (const bool bound : {true, false}) {
            QSqlQuery q = bound ? db.run("SELECT D, F, S, N FROM T WHERE ID = ?", {i})
                                : db.run(QStringLiteral("SELECT D, F, S, N FROM T WHERE ID = %1").arg(i));
            QVERIFY(q.next());
            // A DATE column keeps only the day, so the expected value is that day's start.
            QCOMPARE(parseDateValue(q.value(0)), moments[i].date().startOfDay());
            QCOMPARE(parseDateValue(q.value(1)), moments[i]);
            QCOMPARE(parseDateValue(q.value(2)), moments[i]);
            QCOMPARE(q.value(3).toString(), QString::number(i));
        }
        // Also read through a lookup on the text column N, a bound value that is not a date.
        QCOMPARE(parseDateValue(db.scalar("SELECT F FROM T WHERE N = ?", {QString::number(i)})), moments[i]);
    }
    QSqlQuery none = db.run("SELECT D, F, S FROM T WHERE ID = ?", {9});
    QVERIFY(none.next());
    for (int c = 0; c < 3; ++c)
        QVERIFY(none.isNull(c));
    // A date bound as a value finds its rows on the server, and the count comes back as a number.
    QCOMPARE(db.scalar("SELECT COUNT(*) FROM T WHERE F >= ?", {QDate(2024, 1, 1)}).toInt(), 2);
    // A statement whose rows carry dates still reports errors as the pipeline needs them.
    QVERIFY_THROWS_EXCEPTION(DbError, db.run("SELECT F FROM T WHERE NoSuchColumn = ?", {1}));
}

void TestDatabase::accessFunctions_data()
{
    QTest::addColumn<QString>("expression");
    QTest::addColumn<QVariant>("expected");
    // LEN counts characters, not bytes: 'añoÑ' is four characters but six bytes in UTF-8.
    QTest::newRow("len") << "LEN('añoÑ')" << QVariant(4);
    QTest::newRow("len null") << "LEN(NULL) IS NULL" << QVariant(1);
    QTest::newRow("iif true") << "IIF(1 = 1, 'a', 'b')" << QVariant("a");
    QTest::newRow("iif null") << "IIF(NULL, 'a', 'b')" << QVariant("b");
    // STR keeps a leading space for the sign of a non-negative number and writes 0.5 without its
    // leading zero.
    QTest::newRow("str int") << "STR(12)" << QVariant(" 12");
    QTest::newRow("str negative") << "STR(-12)" << QVariant("-12");
    QTest::newRow("str fraction") << "STR(0.5)" << QVariant(" .5");
    QTest::newRow("str real") << "STR(-25.75)" << QVariant("-25.75");
    // Format reads the text as a date and writes it day first; text that is no date comes back
    // unchanged.
    QTest::newRow("format date") << "Format('2024-03-07 10:00:00', 'DD/MM/YYYY')" << QVariant("07/03/2024");
    QTest::newRow("format text") << "Format('abc', 'DD/MM/YYYY')" << QVariant("abc");
}

void TestDatabase::accessFunctions()
{
    QFETCH(QString, expression);
    QFETCH(QVariant, expected);
    // Only the first back end listed by testing::backEnds is used, so these functions are checked
    // on that one alone.
    ScratchDatabase scratch(testing::backEnds().first(), "fn");
    // Both sides are compared as text, so an integer result such as 4 matches the expected 4.
    QCOMPARE(scratch.database().scalar("SELECT " + expression).toString(), expected.toString());
}

void TestDatabase::likeFoldsUnicode_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<bool>("matches");
    QTest::newRow("accented case") << "ÁRBOL" << "%árbol%" << true;
    QTest::newRow("ascii case") << "Pan" << "pa_" << true;
    QTest::newRow("percent in middle") << "supermercado" << "s%r%o" << true;
    QTest::newRow("no match") << "luz" << "%agua%" << false;
    QTest::newRow("underscore needs a char") << "ab" << "ab_" << false;
    // "%aab" on "aaab" fails if % takes nothing, since the third character is a, not b; the match
    // needs % to give back and try again after taking one a.
    QTest::newRow("backtracking") << "aaab" << "%aab" << true;
    QTest::newRow("ascii pattern, accented text") << "CAFÉ SOLO" << "caf%solo" << true;
    // Case folding does not strip accents: Ñ folds to ñ but never matches n, just as é never
    // matches e.
    QTest::newRow("n is not ñ") << "PIÑA" << "%pin%" << false;
    QTest::newRow("accented pattern, ascii text") << "cafe" << "%café%" << false;
    QTest::newRow("ascii both, backslash") << "C:\\Datos" << "%\\DATOS" << true;
}

void TestDatabase::likeFoldsUnicode()
{
    QFETCH(QString, text);
    QFETCH(QString, pattern);
    QFETCH(bool, matches);
    // The same rules are checked on accessLike directly and on the SQL LIKE with both sides bound,
    // so the two must agree.
    QCOMPARE(accessLike(pattern, text), matches);
    ScratchDatabase scratch(testing::backEnds().first(), "like");
    QCOMPARE(scratch.database().scalar("SELECT ? LIKE ?", {text, pattern}).toBool(), matches);
}

void TestDatabase::datesInEveryForm_data()
{
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QString>("canonical");
    const QString expected = "2025-12-31 23:05:09";
    QTest::newRow("QDateTime") << QVariant(QDateTime(QDate(2025, 12, 31), QTime(23, 5, 9))) << expected;
    QTest::newRow("QDate") << QVariant(QDate(2025, 12, 31)) << "2025-12-31 00:00:00";
    QTest::newRow("iso T") << QVariant("2025-12-31T23:05:09") << expected;
    // Milliseconds and the zone mark are dropped and the clock time is kept as written, not
    // converted.
    QTest::newRow("iso ms zone") << QVariant("2025-12-31T23:05:09.123Z") << expected;
    QTest::newRow("canonical") << QVariant(expected) << expected;
    QTest::newRow("date only") << QVariant("2025-12-31") << "2025-12-31 00:00:00";
    // Text with slashes is read day first, so 31/12/2025 is the last day of December.
    QTest::newRow("spanish") << QVariant("31/12/2025") << "2025-12-31 00:00:00";
    // An impossible or unreadable date gives a value whose text is empty, as does a null input.
    QTest::newRow("impossible") << QVariant("2025-02-30") << QString();
    QTest::newRow("garbage") << QVariant("mañana") << QString();
    QTest::newRow("null") << QVariant() << QString();
}

void TestDatabase::datesInEveryForm()
{
    QFETCH(QVariant, value);
    QFETCH(QString, canonical);
    QCOMPARE(canonicalDateValue(value).toString(), canonical);
}

void TestDatabase::scriptSplitting_data()
{
    QTest::addColumn<QString>("script");
    QTest::addColumn<QStringList>("statements");
    QTest::newRow("last without semicolon") << "A;\nB" << QStringList{"A", "B"};
    QTest::newRow("quoted semicolon") << "INSERT 'a;b';C;" << QStringList{"INSERT 'a;b'", "C"};
    QTest::newRow("doubled quote") << "X 'it''s;';Y" << QStringList{"X 'it''s;'", "Y"};
    // A line comment runs to the end of its line and a block comment to its closing mark;
    // semicolons inside either do not split, and the empty statement between ";;" is dropped.
    QTest::newRow("comments") << "-- a; b\nA; /* ; */ B;;" << QStringList{"A", "B"};
    // Statements that are only whitespace are dropped, so a blank script gives no statements.
    QTest::newRow("blank") << " ;\n ; " << QStringList{};
}

void TestDatabase::scriptSplitting()
{
    QFETCH(QString, script);
    QFETCH(QStringList, statements);
    QCOMPARE(splitStatements(script), statements);
}

QTEST_GUILESS_MAIN(TestDatabase)
#include "tst_database.moc"
