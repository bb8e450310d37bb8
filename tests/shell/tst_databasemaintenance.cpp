// Keeping the company database: schema upgrades, the daily copy, compaction, backup and restore,
// on real database files (and the MariaDB server where an operation applies there).
#include "shell/DatabaseMaintenance.h"
#include "shell/FormSplash.h"
#include "shell/MaintenanceDialogs.h"
#include "platform/db/Database.h"
#include "platform/db/SqliteFileOps.h"
#include "support/BackEnds.h"
#include "support/CompanySchema.h"
#include "support/PermissionChecks.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using namespace parvela;
using db::ConnectionSpec;
using db::Database;
using db::DbError;
using testing::ScratchDatabase;

namespace {

// Answers the maintenance dialogs in the person's place and keeps what was shown.
class ScriptedDialogs : public MaintenanceDialogs {
public:
    // Returned by both file dialogs as the person's choice.
    QString chosenFile;
    // Returned only from messages that offer Yes; any other message is answered Ok.
    int answer = QMessageBox::Yes;
    // Each message appends one entry to shown, details and kinds, so the same index in the three
    // lists refers to the same message.
    QStringList shown;
    QList<QMessageBox::Icon> kinds;
    // Counts both kinds of file dialog, so a test can prove that an operation stopped before
    // asking for a file.
    int fileDialogs = 0;

    QString saveFileName(const QString &, const QString &proposedPath, const QString &) override
    {
        ++fileDialogs;
        // Keeps the path the save dialog proposed, so the default backup name can be checked.
        proposed = proposedPath;
        return chosenFile;
    }
    QString openFileName(const QString &, const QString &) override
    {
        ++fileDialogs;
        return chosenFile;
    }
    int message(const QString &text, QMessageBox::Icon type, QMessageBox::StandardButtons buttons,
                const QString &details) override
    {
        shown << text;
        this->details << details;
        kinds << type;
        return buttons.testFlag(QMessageBox::Yes) ? answer : QMessageBox::Ok;
    }
    QString proposed;
    QStringList details;
};

using Scripts = QList<QPair<int, QString>>;

// A Version.mdb with the scripts in the table an engine reads, stored out of order.
std::unique_ptr<Database> openToRead(const QString &path)
{
    // Read-only, so opening a copy to count its rows cannot change it.
    ConnectionSpec spec = ConnectionSpec::sqliteFile(path);
    spec.readOnly = true;
    return Database::open(spec);
}

QString writeVersionDatabase(const QString &folder, db::Engine engine, const Scripts &scripts)
{
    const QString path = QDir(folder).filePath(QStringLiteral("Version.mdb"));
    // Removes any earlier Version.mdb, so each call replaces the scripts rather than adding to
    // them.
    QFile::remove(path);
    QFile(path).open(QIODevice::WriteOnly);
    auto versions = Database::open(ConnectionSpec::sqliteFile(path));
    // The table name depends on the engine, so one Version.mdb format serves both engines, each
    // reading its own table.
    const QString table = UpgradeScriptTable(engine);
    versions->execute(QStringLiteral("CREATE TABLE %1 (ID_VERSION INTEGER PRIMARY KEY, SQL TEXT)").arg(table));
    // Inserts in reverse order, so the tests prove that scripts are applied by ID_VERSION and not
    // in the order the rows were stored.
    for (auto it = scripts.crbegin(); it != scripts.crend(); ++it)
        versions->execute(QStringLiteral("INSERT INTO %1 (ID_VERSION, SQL) VALUES (?, ?)").arg(table),
                          {it->first, it->second});
    return path;
}

// withVersionColumn adds the DBVersion column; withRow adds the single settings row with Codigo
// '1'.
void createSettings(Database &db, bool withVersionColumn, bool withRow = true)
{
    db.execute(QStringLiteral("CREATE TABLE configuracion (Codigo VARCHAR(10) NOT NULL PRIMARY KEY, Idioma VARCHAR(30)%1)")
                   .arg(withVersionColumn ? QStringLiteral(", DBVersion INTEGER") : QString()));
    if (withRow)
        db.execute(QStringLiteral("INSERT INTO configuracion (Codigo, Idioma) VALUES ('1', 'Español')"));
}

// The first column of each result row, as text.
QStringList column(Database &db, const QString &sql)
{
    QStringList values;
    QSqlQuery query = db.run(sql);
    while (query.next())
        values << query.value(0).toString();
    return values;
}

// A company database file in a folder of its own, open as the main window keeps it.
class CompanyFolder {
public:
    // Starts on a file database with the version column left empty and a Version.mdb with no
    // scripts, so an upgrade run here finds nothing to do.
    explicit CompanyFolder(int entries = 20)
    {
        QFile(path()).open(QIODevice::WriteOnly);
        database = Database::open(ConnectionSpec::sqliteFile(path()));
        createSettings(*database, true);
        database->execute(QStringLiteral("CREATE TABLE DIARIO (ID_DIARIO TEXT PRIMARY KEY, Fecha TEXT, Importe REAL, "
                                         "CONCEPTOSDetalle TEXT)"));
        for (int i = 1; i <= entries; ++i)
            addEntry(i);
        versionPath = writeVersionDatabase(dir.path(), db::Engine::Sqlite, {});
    }

    void addEntry(int i)
    {
        // For example, i = 7 gives ID "2601020007", Importe 8.75 and a detail of 200 'h'
        // characters; the long detail makes each row big, so the file grows over many pages.
        database->execute(QStringLiteral("INSERT INTO DIARIO VALUES (?, '2026-01-02 00:00:00', ?, ?)"),
                          {QStringLiteral("2601020%1").arg(i, 3, 10, QLatin1Char('0')), i * 1.25,
                           QString(200, QChar(u'a' + i % 26))});
    }
    QString path() const { return dir.filePath(QStringLiteral("DB.mdb")); }
    QString file(const QString &name) const { return dir.filePath(name); }
    // One line per row, ID and amount joined by '|', in ID order: a fingerprint to compare the
    // rows before and after an operation.
    QStringList entries() { return column(*database, QStringLiteral("SELECT ID_DIARIO || '|' || Importe FROM DIARIO ORDER BY 1")); }

    // The callbacks capture this, so openWindows set later and reloads read later are the current
    // values; a site must not outlive its CompanyFolder.
    MaintenanceSite site()
    {
        MaintenanceSite site{*database, dir.path(), versionPath, dialogs};
        site.openWindowCount = [this] { return openWindows; };
        site.reloadSettings = [this] { ++reloads; };
        return site;
    }

    QTemporaryDir dir;
    std::unique_ptr<Database> database;
    QString versionPath;
    ScriptedDialogs dialogs;
    int openWindows = 0;
    int reloads = 0;
};

// QVERIFY here only returns from writeBytes; the calling test goes on, already marked as failed.
void writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

} // namespace

class TestDatabaseMaintenance : public QObject {
    Q_OBJECT
private slots:
    void scriptSplitting_data();
    void scriptSplitting();

    void upgradeAppliesScriptsInOrderOnce_data() { testing::addBackEndRows(); }
    void upgradeAppliesScriptsInOrderOnce();
    void failingScriptLeavesPreviousVersion_data() { testing::addBackEndRows(); }
    void failingScriptLeavesPreviousVersion();
    void databaseWithoutVersionColumn_data();
    void databaseWithoutVersionColumn();
    void missingVersionDatabaseIsAnError();
    void longScriptAtStartKeepsTheSplashAnswering();
    void transactionStatementsAreRefusedBeforeAnythingRuns_data();
    void transactionStatementsAreRefusedBeforeAnythingRuns();
    void shippedScriptsRun_data() { testing::addBackEndRows(); }
    void shippedScriptsRun();

    void dailyCopyOncePerDay();
    void dailyCopyIsSoundWhileTheDatabaseIsInUse();
    void readOnlyDataFolder();
    void damagedDatabaseKeepsYesterdaysCopy();
    void staleScratchFilesGoAtTheNextStart();

    void backupThenRestore();
    void restoreRefusesWhatIsNoCompanyDatabase_data();
    void restoreRefusesWhatIsNoCompanyDatabase();
    void restoreRefusedWhileTheDatabaseIsInUse();
    void restoreKeepsTheCompanyWhenTheCopyCannotServe_data();
    void restoreKeepsTheCompanyWhenTheCopyCannotServe();
    void compactionKeepsEveryRow();
    void openWindowsStopCompactionAndRestore();
    void sameFileRefused_data();
    void sameFileRefused();
    void fileOperationsNotOfferedOnAServer();
};

void TestDatabaseMaintenance::scriptSplitting_data()
{
    QTest::addColumn<QString>("script");
    QTest::addColumn<QStringList>("statements");
    // A statement ends at a ';' followed by nothing but blanks up to the end of the line.
    QTest::newRow("one per line") << "A;\nB;" << QStringList{"A;", "B;"};
    // The lines of one statement are joined again with "\r\n", whatever line ending the script
    // used.
    QTest::newRow("spread over lines") << "CREATE TABLE t (\n a INT\n);" << QStringList{"CREATE TABLE t (\r\n a INT\r\n);"};
    QTest::newRow("last without ;") << "A;\nB" << QStringList{"A;", "B"};
    QTest::newRow("; then blanks ends") << "A; \t\r\nB;" << QStringList{"A;", "B;"};
    // A ';' inside a line, within quotes or not, does not end the statement.
    QTest::newRow("; inside a line") << "INSERT INTO t VALUES ('x;y'), ('z');" << QStringList{"INSERT INTO t VALUES ('x;y'), ('z');"};
    // An empty line after a statement stays at the start of the next one, as a leading "\r\n".
    QTest::newRow("empty line after") << "A;\n\nB;" << QStringList{"A;", "\r\nB;"};
    // Blank lines left at the end produce no statement.
    QTest::newRow("only blanks left") << "A;\n  \n" << QStringList{"A;"};
    // A line holding only ';' produces no statement.
    QTest::newRow("lone ;") << "A;\n;\nB;" << QStringList{"A;", "B;"};
}

void TestDatabaseMaintenance::scriptSplitting()
{
    QFETCH(QString, script);
    QFETCH(QStringList, statements);
    QCOMPARE(SplitUpgradeScript(script), statements);
}

void TestDatabaseMaintenance::upgradeAppliesScriptsInOrderOnce()
{
    ScratchDatabase scratch(testing::currentBackEnd(), "upgrade");
    Database &db = scratch.database();
    createSettings(db, true);
    // Numbers compare as numbers (2 before 10); the last statement of 10 has no ";".
    const QString path = writeVersionDatabase(scratch.folder(), db.engine(),
                                              {{1, "CREATE TABLE t (a INTEGER);"},
                                               {2, "INSERT INTO t (a)\nVALUES (1);\nINSERT INTO t (a) VALUES (2);"},
                                               {10, "UPDATE t SET a = a * 10;\nUPDATE t\n SET a = a + 1"}});
    // Returns the version reached. Script 1 makes the table, 2 inserts 1 and 2, and 10 multiplies
    // by 10 and adds 1, giving 11 and 21; this holds only if 2 runs before 10.
    QCOMPARE(ApplyUpgradeScripts(db, path), 10);
    QCOMPARE(column(db, "SELECT a FROM t ORDER BY a"), (QStringList{"11", "21"}));
    QCOMPARE(StoredSchemaVersion(db), 10);
    // A second start finds nothing above its version: nothing runs again.
    QCOMPARE(ApplyUpgradeScripts(db, path), 10);
    QCOMPARE(column(db, "SELECT a FROM t ORDER BY a"), (QStringList{"11", "21"}));
}

// A long script at start-up lets the event loop's timers and the window system through while it
// works, and says so under the splash's logo; the line goes when the upgrade ends.
void TestDatabaseMaintenance::longScriptAtStartKeepsTheSplashAnswering()
{
    // Runs on the first back end only; this test has no data rows.
    ScratchDatabase scratch(testing::backEnds().first(), "upgradepulse");
    Database &db = scratch.database();
    createSettings(db, true);
    // A recursive query that builds four million rows, so the script takes long enough for the
    // timer to fire many times.
    const QString path = writeVersionDatabase(
        scratch.folder(), db.engine(),
        {{1, "CREATE TABLE t AS WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < 4000000) "
             "SELECT x FROM c;"}});
    TFormSplash splash;
    splash.show();
    // UpgradeDatabaseAtStart writes its status into the splash through this global, which is
    // cleared right after.
    FormSplash = &splash;
    int ticks = 0;
    bool statusShown = false;
    QTimer timer;
    timer.setInterval(5);
    connect(&timer, &QTimer::timeout, [&] {
        ++ticks;
        // Latches true as soon as any tick sees a status line on the splash.
        statusShown = statusShown || !splash.status().isEmpty();
    });
    timer.start();
    UpgradeDatabaseAtStart(db, [] {}, path);
    FormSplash = nullptr;
    QCOMPARE(StoredSchemaVersion(db), 1);
    // Nothing else turns the event loop between starting the timer and this check, so ticks beyond
    // one came from inside the upgrade.
    QVERIFY(ticks > 1);
    QVERIFY(statusShown);
    QVERIFY(splash.status().isEmpty());
}

void TestDatabaseMaintenance::failingScriptLeavesPreviousVersion()
{
    ScratchDatabase scratch(testing::currentBackEnd(), "upgradefail");
    Database &db = scratch.database();
    createSettings(db, true);
    db.execute("CREATE TABLE t (a VARCHAR(10))");
    const QString path = writeVersionDatabase(scratch.folder(), db.engine(),
                                              {{1, "INSERT INTO t (a) VALUES ('one');"},
                                               {2, "INSERT INTO t (a) VALUES ('two');\nINSERT INTO missing (a) VALUES (1);"},
                                               {3, "INSERT INTO t (a) VALUES ('three');"}});
    int reloads = 0;
    try {
        // The callback counts how often the settings are reloaded; the checks below expect one
        // reload even though the upgrade threw.
        UpgradeDatabase(db, [&reloads] { ++reloads; }, path);
        QFAIL("the failing script was not reported");
    } catch (const DbError &error) {
        // The error names the version that failed.
        QVERIFY2(error.message().contains("2"), qPrintable(error.message()));
    }
    QCOMPARE(reloads, 1);
    // Version 1 stays stored: script 2's first insert was undone together with its failing
    // statement, and script 3 never ran.
    QCOMPARE(StoredSchemaVersion(db), 1);
    QCOMPARE(column(db, "SELECT a FROM t"), QStringList{"one"});
    QVERIFY(!db.inTransaction());
    // The connection goes on working, outside any transaction: a new connection sees its writes.
    db.execute("INSERT INTO t (a) VALUES ('after')");
    // Reads through a second connection, so it sees only committed rows; 'after' being there
    // proves no transaction was left open.
    QCOMPARE(column(*scratch.openAnother(), "SELECT a FROM t ORDER BY a"), (QStringList{"after", "one"}));
}

void TestDatabaseMaintenance::databaseWithoutVersionColumn_data()
{
    QTest::addColumn<bool>("withRow");
    QTest::addColumn<QString>("backEnd");
    // Two rows per back end, with and without a settings row; the backEnd column names the back
    // end of the row.
    for (const testing::BackEnd &backEnd : testing::backEnds()) {
        QTest::newRow(qPrintable(backEnd.name + " settings row")) << true << backEnd.name;
        QTest::newRow(qPrintable(backEnd.name + " empty settings")) << false << backEnd.name;
    }
}

void TestDatabaseMaintenance::databaseWithoutVersionColumn()
{
    QFETCH(bool, withRow);
    ScratchDatabase scratch(testing::currentBackEnd(), "noversion");
    Database &db = scratch.database();
    createSettings(db, false, withRow);
    // With no DBVersion column the stored version counts as 0.
    QCOMPARE(StoredSchemaVersion(db), 0);
    const QString path = writeVersionDatabase(scratch.folder(), db.engine(),
                                              {{1, "CREATE TABLE t (a INTEGER);"}, {2, "INSERT INTO t (a) VALUES (7);"}});
    QCOMPARE(ApplyUpgradeScripts(db, path), 2);
    QCOMPARE(column(db, "SELECT a FROM t"), QStringList{"7"});
    // Codigo '1' is there even when the settings table started empty, so the upgrade creates the
    // row it stores the version in.
    QCOMPARE(column(db, "SELECT Codigo FROM configuracion"), QStringList{"1"});
    // Read on a second connection: the new column and version 2 are committed.
    QCOMPARE(StoredSchemaVersion(*scratch.openAnother()), 2);
    if (withRow)
        QCOMPARE(column(db, "SELECT Idioma FROM configuracion"), QStringList{"Español"});
}

void TestDatabaseMaintenance::missingVersionDatabaseIsAnError()
{
    CompanyFolder company;
    const QString absent = company.file("nowhere/Version.mdb");
    // A missing Version.mdb throws instead of counting as "no scripts".
    QVERIFY_THROWS_EXCEPTION(DbError, ApplyUpgradeScripts(*company.database, absent));
    // The call does not create the file it failed to find.
    QVERIFY(!QFileInfo::exists(absent));
    QCOMPARE(StoredSchemaVersion(*company.database), 0);
}

void TestDatabaseMaintenance::transactionStatementsAreRefusedBeforeAnythingRuns_data()
{
    QTest::addColumn<QString>("statement");
    QTest::addColumn<QString>("backEnd");
    for (const testing::BackEnd &backEnd : testing::backEnds()) {
        // Covers lower case, leading blanks, a leading comment and the WORK form, besides the
        // other statements that open or end a transaction.
        for (const char *statement : {"COMMIT;", "  commit work;", "/* done */ COMMIT;", "BEGIN;", "ROLLBACK;", "START TRANSACTION;"})
            QTest::newRow(qPrintable(backEnd.name + ": " + statement)) << QString(statement) << backEnd.name;
    }
}

// A statement that ends the script's transaction would leave its first half applied: the scripts
// are refused before any of them runs.
void TestDatabaseMaintenance::transactionStatementsAreRefusedBeforeAnythingRuns()
{
    QFETCH(QString, statement);
    ScratchDatabase scratch(testing::currentBackEnd(), "upgradetx");
    Database &db = scratch.database();
    createSettings(db, true);
    db.execute("CREATE TABLE t (a INTEGER)");
    const QString path = writeVersionDatabase(scratch.folder(), db.engine(),
                                              {{1, "INSERT INTO t (a) VALUES (1);"},
                                               {2, "INSERT INTO t (a) VALUES (2);\n" + statement + "\nINSERT INTO t (a) VALUES (3);"}});
    try {
        ApplyUpgradeScripts(db, path);
        QFAIL("a script with a transaction statement ran");
    } catch (const DbError &error) {
        QVERIFY2(error.message().contains("transacción") && error.message().contains(statement.trimmed()),
                 qPrintable(error.message()));
    }
    // Not even script 1, which is harmless, ran: the check happens before any script is applied.
    QCOMPARE(column(db, "SELECT a FROM t"), QStringList());
    QCOMPARE(StoredSchemaVersion(db), 0);
}

// Every script under data/upgrades, placed as the data folder's build places it, runs on a journal
// of either engine, and a second run finds nothing to do.
void TestDatabaseMaintenance::shippedScriptsRun()
{
    ScratchDatabase scratch(testing::currentBackEnd(), "shipped");
    Database &db = scratch.database();
    // The scripts run on the company as the schema of the release creates it.
    testing::loadCompanySchema(db);
    const QString other = db.engine() == db::Engine::MariaDb ? QStringLiteral("sqlite") : QStringLiteral("mariadb");
    // Captures the four-digit version and an optional engine suffix; for example,
    // "0003-x.mariadb.sql" is version 3 and applies only to MariaDB.
    const QRegularExpression name(QStringLiteral("^(\\d{4})-.*?(?:\\.(sqlite|mariadb))?\\.sql$"));
    Scripts scripts;
    const QDir folder(testing::sourceDir() + QStringLiteral("/data/upgrades"));
    // Files sorted by name come in version order because the version is the four-digit prefix, so
    // the last one holds the highest version.
    for (const QString &file : folder.entryList({QStringLiteral("*.sql")}, QDir::Files, QDir::Name)) {
        const auto match = name.match(file);
        // Every .sql file there must follow the naming pattern.
        QVERIFY2(match.hasMatch(), qPrintable(file));
        // Skips the scripts of the other engine; unsuffixed scripts run on both.
        if (match.captured(2) == other)
            continue;
        QFile text(folder.filePath(file));
        QVERIFY(text.open(QIODevice::ReadOnly));
        scripts.append({match.captured(1).toInt(), QString::fromUtf8(text.readAll())});
    }
    QVERIFY(!scripts.isEmpty());
    const QString path = writeVersionDatabase(scratch.folder(), db.engine(), scripts);
    QCOMPARE(ApplyUpgradeScripts(db, path), scripts.last().first);
    // The second run returns the same version, with nothing applied again.
    QCOMPARE(ApplyUpgradeScripts(db, path), scripts.last().first);
}

void TestDatabaseMaintenance::dailyCopyOncePerDay()
{
    CompanyFolder company(3);
    // MakeDailyCopy is given the day instead of reading the clock, so the test can step to the
    // next day.
    const QDate today(2026, 3, 14);
    const QString copy = company.file("last.mdb");
    QVERIFY(MakeDailyCopy(company.site(), today));
    // The copy's modification time is set to midnight of the day it stands for.
    QCOMPARE(QFileInfo(copy).lastModified(), QDateTime(today, QTime(0, 0)));
    company.addEntry(4);
    // The same day the copy stays as it was; the next day it takes the database as it is then.
    QVERIFY(MakeDailyCopy(company.site(), today));
    // Still 3 rows: on the same day the copy is not made again, so entry 4 is missing.
    QCOMPARE(column(*openToRead(copy), "SELECT count(*) FROM DIARIO"), QStringList{"3"});
    QVERIFY(MakeDailyCopy(company.site(), today.addDays(1)));
    QCOMPARE(column(*openToRead(copy), "SELECT count(*) FROM DIARIO"), QStringList{"4"});
    QCOMPARE(QFileInfo(copy).lastModified(), QDateTime(today.addDays(1), QTime(0, 0)));
    QVERIFY(company.dialogs.shown.isEmpty());
}

void TestDatabaseMaintenance::dailyCopyIsSoundWhileTheDatabaseIsInUse()
{
    CompanyFolder company(5);
    // The database runs in WAL mode, so committed data can sit in the -wal file and not yet in
    // DB.mdb.
    QCOMPARE(column(*company.database, "PRAGMA journal_mode"), QStringList{"wal"});
    // Another user writes (into the log, not yet into the file) and keeps a transaction open.
    auto other = Database::open(company.database->spec());
    // Turns off automatic checkpoints, so the rows committed below stay in the -wal file.
    other->execute("PRAGMA wal_autocheckpoint=0");
    for (int i = 6; i <= 40; ++i)
        other->execute("INSERT INTO DIARIO VALUES (?, '2026-01-03 00:00:00', 1, 'x')", {QString::number(i)});
    other->beginTransaction();
    other->execute("INSERT INTO DIARIO VALUES ('uncommitted', '2026-01-03 00:00:00', 1, 'x')");
    // The log really holds data that is not yet in the main file.
    QVERIFY(QFileInfo(company.path() + "-wal").size() > 0);

    QVERIFY(MakeDailyCopy(company.site(), QDate::currentDate()));
    other->rollback();
    const QString copy = company.file("last.mdb");
    QCOMPARE(db::databaseFileProblem(copy, "configuracion"), QString());
    QVERIFY(!QFileInfo::exists(copy + "-wal"));
    auto copied = openToRead(copy);
    // The copy is a standalone file in rollback-journal mode, with no -wal of its own.
    QCOMPARE(column(*copied, "PRAGMA journal_mode"), QStringList{"delete"});
    // 40 rows: the first 5 plus 35 committed only into the log (IDs 6 to 40); the open
    // transaction's row is missing.
    QCOMPARE(column(*copied, "SELECT count(*) FROM DIARIO"), QStringList{"40"});
}

// A data folder the program may not write to: the daily copy and the compaction say so, and the
// database stays as it was, open.
void TestDatabaseMaintenance::readOnlyDataFolder()
{
    CompanyFolder company(10);
    const QStringList before = company.entries();
    // The owner can read and enter the folder but not create files in it.
    QFile::setPermissions(company.dir.path(), QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    {
        testing::PermissionChecksApply asUser;
        QVERIFY(!MakeDailyCopy(company.site(), QDate::currentDate()));
        // One critical message for the failed copy, and no file left behind.
        QCOMPARE(company.dialogs.kinds, QList<QMessageBox::Icon>{QMessageBox::Critical});
        QVERIFY(company.dialogs.shown.first().startsWith("La copia de seguridad automática ha fallado."));
        QVERIFY(!QFileInfo::exists(company.file("last.mdb")));

        CompactDatabase(company.site());
        // The compaction adds exactly one message of its own.
        QCOMPARE(company.dialogs.shown.size(), 2);
        QVERIFY(company.dialogs.shown.last().startsWith("Se ha producido un error al compactar la base de datos."));
        QVERIFY(company.database->isOpen());
        QCOMPARE(company.entries(), before);
    }
    // Write permission comes back so QTemporaryDir can delete the folder's contents.
    QFile::setPermissions(company.dir.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

// Pages in the middle of the database overwritten (a disk fault): the start-up's daily copy leaves
// yesterday's sound copy as it was, says what is wrong and offers to go back to it.
void TestDatabaseMaintenance::damagedDatabaseKeepsYesterdaysCopy()
{
    const QDate yesterday(2026, 3, 13);
    // A fresh company for each answer: No first, then Yes.
    for (const int answer : {QMessageBox::No, QMessageBox::Yes}) {
        // 600 large rows, so the file is more than 26 pages of 4096 bytes.
        CompanyFolder company(600);
        QVERIFY(MakeDailyCopy(company.site(), yesterday));
        const QStringList yesterdays = company.entries();
        const QString copy = company.file("last.mdb");
        // Yesterday's copy byte for byte, to prove the damaged database never overwrites it.
        const QByteArray copyBefore = [&] { QFile f(copy); f.open(QIODevice::ReadOnly); return f.readAll(); }();
        company.addEntry(601);
        // The connection is closed while the file's bytes are overwritten, and reopened
        // afterwards.
        company.database->close();
        {
            QFile file(company.path());
            QVERIFY(file.open(QIODevice::ReadWrite));
            QVERIFY(file.size() > 26 * 4096);
            // Offset 20 × 4096 = 81920; 5 × 4096 bytes are written from there.
            file.seek(20 * 4096);   // pages 21 to 25
            file.write(QByteArray(5 * 4096, '\x5a'));
        }
        company.database->reopen();

        company.dialogs.answer = answer;
        // True only when the person agrees to go back to the copy; with No the call returns false.
        QVERIFY(MakeDailyCopy(company.site(), yesterday.addDays(1)) == (answer == QMessageBox::Yes));
        QVERIFY2(company.dialogs.shown.first().contains(QStringLiteral("está dañada")), qPrintable(company.dialogs.shown.first()));
        QCOMPARE(company.dialogs.kinds.first(), QMessageBox::Critical);
        // The question stays a few lines; what the check found waits in the expandable part.
        QVERIFY2(company.dialogs.shown.first().count(QLatin1Char('\n')) <= 4, qPrintable(company.dialogs.shown.first()));
        QVERIFY(company.dialogs.details.first().count(QLatin1Char('\n')) > 4);
        QFile kept(copy);
        QVERIFY(kept.open(QIODevice::ReadOnly));
        QCOMPARE(kept.readAll(), copyBefore);
        QCOMPARE(db::databaseFileProblem(copy, "configuracion"), QString());
        if (answer == QMessageBox::Yes) {
            QCOMPARE(company.dialogs.shown.last(), QString("Se ha completado el proceso con éxito."));
            // Back to yesterday's rows, so entry 601 is gone, and the restored file passes the
            // check on DIARIO.
            QCOMPARE(company.entries(), yesterdays);
            QCOMPARE(db::databaseFileProblem(company.path(), "DIARIO"), QString());
        } else {
            // With No nothing more is shown after the question.
            QCOMPARE(company.dialogs.shown.size(), 1);
        }
    }
}

// A daily copy killed half-way leaves its scratch file and journal beside last.mdb; the next start
// removes them, and leaves a copy another program is writing right now and files of other names.
// A copy made of a staged copy (compaction, restore) is named beside the database too.
void TestDatabaseMaintenance::staleScratchFilesGoAtTheNextStart()
{
    CompanyFolder company(3);
    const QString killed = db::scratchPathBeside(company.file("last.mdb"));
    writeBytes(killed, QByteArray(8192, 'x'));
    writeBytes(killed + "-journal", QByteArray(512, 'j'));
    const QString restoreKilled = db::scratchPathBeside(company.path());
    // The scratch name of a scratch copy, as staging a copy of a staged copy produces; only its
    // journal is written.
    const QString compactionKilled = db::scratchPathBeside(restoreKilled);
    writeBytes(compactionKilled + "-journal", QByteArray(512, 'j'));
    // Its modification time is left as is, unlike the back-dated files, so it stands for a copy
    // that is still being written and must stay.
    const QString inProgress = db::scratchPathBeside(company.file("last.mdb"));
    // Names that only look like scratch files; they must all survive.
    const QString others[] = {company.file("last.mdb.bak"), company.file("notas.txt.abcdef"), company.file("last.mdb.previous"),
                              company.path() + ".backup"};
    for (const QString &other : others)
        writeBytes(other, "keep");
    // An hour back makes the files old enough to count as left over from a killed run.
    const QDateTime hourAgo = QDateTime::currentDateTime().addSecs(-3600);
    for (const QString &path : {killed, killed + "-journal", restoreKilled, compactionKilled, compactionKilled + "-journal",
                                others[0], others[1], others[2], others[3]}) {
        QFile file(path);
        // Opening with ReadWrite also creates restoreKilled and compactionKilled, which were never
        // written, so every listed path exists and is an hour old.
        QVERIFY(file.open(QIODevice::ReadWrite));
        QVERIFY(file.setFileTime(hourAgo, QFileDevice::FileModificationTime));
    }

    RemoveStaleScratchFiles(company.site());
    QVERIFY(!QFileInfo::exists(killed));
    QVERIFY(!QFileInfo::exists(killed + "-journal"));
    QVERIFY(!QFileInfo::exists(restoreKilled));
    QVERIFY(!QFileInfo::exists(compactionKilled));
    QVERIFY(!QFileInfo::exists(compactionKilled + "-journal"));
    QVERIFY(QFileInfo::exists(inProgress));
    for (const QString &other : others)
        QVERIFY2(QFileInfo::exists(other), qPrintable(other));
    QVERIFY(QFileInfo::exists(company.path()));
}

void TestDatabaseMaintenance::backupThenRestore()
{
    CompanyFolder company(8);
    const QStringList saved = company.entries();
    QTemporaryDir elsewhere;
    // A name without a dot gets ".mdb".
    company.dialogs.chosenFile = elsewhere.filePath("copia");
    CreateBackup(company.site(), QDate(2015, 12, 9));
    // The proposed name is the given day as day-month-year, with two-digit day and month, plus
    // ".mdb".
    QVERIFY(company.dialogs.proposed.endsWith("/09-12-2015.mdb"));
    QCOMPARE(company.dialogs.shown, QStringList{"Se ha completado el proceso con éxito."});
    const QString backup = elsewhere.filePath("copia.mdb");
    QCOMPARE(db::databaseFileProblem(backup, "configuracion"), QString());

    // The database moves on: rows change and a newer program upgrades it.
    company.database->execute("DELETE FROM DIARIO WHERE Importe > 3");
    company.addEntry(99);
    // The newer program's Version.mdb adds a column in script 1, which the current database then
    // gets.
    company.versionPath = writeVersionDatabase(company.dir.path(), db::Engine::Sqlite,
                                               {{1, "ALTER TABLE DIARIO ADD COLUMN Punteado TEXT;"}});
    ApplyUpgradeScripts(*company.database, company.versionPath);

    // No leaves everything as it is.
    company.dialogs.shown.clear();
    company.dialogs.chosenFile = backup;
    // With No the restore stops after its question, and the rows stay as they are now.
    company.dialogs.answer = QMessageBox::No;
    RestoreBackup(company.site());
    QCOMPARE(company.dialogs.shown.size(), 1);
    QVERIFY(company.entries() != saved);

    company.dialogs.shown.clear();
    company.dialogs.answer = QMessageBox::Yes;
    RestoreBackup(company.site());
    QCOMPARE(company.dialogs.shown.last(), QString("Se ha completado el proceso con éxito."));
    QCOMPARE(company.entries(), saved);
    // The restored copy is brought up to the program's schema, and the settings row is read again.
    QCOMPARE(StoredSchemaVersion(*company.database), 1);
    QVERIFY(company.database->hasColumn("DIARIO", "Punteado"));
    QVERIFY(company.reloads > 0);
    // No ".previous" file is left beside the database.
    QVERIFY(!QFileInfo::exists(company.path() + ".previous"));
    // The restored database accepts writes, including into the new column's table.
    company.database->execute("INSERT INTO DIARIO (ID_DIARIO) VALUES ('new')");
    // Compared as canonical paths because the temporary folder's path may go through a link.
    QCOMPARE(QDir::currentPath(), QFileInfo(company.dir.path()).canonicalFilePath());
}

void TestDatabaseMaintenance::restoreRefusesWhatIsNoCompanyDatabase_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("kind");
    // 26 bytes repeated 500 times, 13000 bytes that do not form a database.
    QTest::newRow("garbage") << QByteArray("MZ\x90\0 not a database at all", 26).repeated(500) << "";
    QTest::newRow("empty file") << QByteArray() << "";
    // "foreign" is a valid SQLite file without the settings table; "damaged" is a sound backup
    // with bytes overwritten in its last page.
    QTest::newRow("another database") << QByteArray() << "foreign";
    QTest::newRow("damaged database") << QByteArray() << "damaged";
}

void TestDatabaseMaintenance::restoreRefusesWhatIsNoCompanyDatabase()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, kind);
    CompanyFolder company(30);
    const QStringList before = company.entries();
    const QByteArray fileBefore = [&] { QFile f(company.path()); f.open(QIODevice::ReadOnly); return f.readAll(); }();
    QTemporaryDir elsewhere;
    const QString source = elsewhere.filePath("copia.mdb");
    if (kind.isEmpty()) {
        writeBytes(source, content);
    } else if (kind == "foreign") {
        writeBytes(source, {});
        // The temporary Database is destroyed at the end of the statement, so the file is closed
        // before the restore opens it.
        Database::open(ConnectionSpec::sqliteFile(source))->execute("CREATE TABLE other (a INTEGER)");
    } else {
        // A sound backup whose last page was then overwritten.
        company.dialogs.chosenFile = source;
        CreateBackup(company.site());
        QFile file(source);
        QVERIFY(file.open(QIODevice::ReadWrite));
        QVERIFY(file.size() > 8192);
        file.seek(file.size() - 4096);
        file.write(QByteArray(200, '\x5a'));
    }
    company.dialogs.shown.clear();
    company.dialogs.chosenFile = source;
    RestoreBackup(company.site());
    // Two messages: the restore's question, answered Yes, then the error.
    QCOMPARE(company.dialogs.shown.size(), 2);
    QVERIFY2(company.dialogs.shown.last().startsWith("Error: No ha sido posible restaurar la copia de seguridad.\n\n"),
             qPrintable(company.dialogs.shown.last()));
    QVERIFY(company.database->isOpen());
    QCOMPARE(company.entries(), before);
    QFile after(company.path());
    QVERIFY(after.open(QIODevice::ReadOnly));
    // The company's file is unchanged byte for byte, not merely its rows.
    QCOMPARE(after.readAll(), fileBefore);
}

// A second program still has the database open: its file is not swapped from under it.
void TestDatabaseMaintenance::restoreRefusedWhileTheDatabaseIsInUse()
{
    CompanyFolder company(6);
    QTemporaryDir elsewhere;
    company.dialogs.chosenFile = elsewhere.filePath("copia.mdb");
    CreateBackup(company.site());
    company.addEntry(7);
    const QStringList before = company.entries();
    // A second connection to the same file stands for another program.
    auto otherProgram = Database::open(company.database->spec());

    company.dialogs.shown.clear();
    RestoreBackup(company.site());
    QCOMPARE(company.dialogs.shown.size(), 2);
    QVERIFY2(company.dialogs.shown.last().contains("abierta en otro programa"), qPrintable(company.dialogs.shown.last()));
    QCOMPARE(company.entries(), before);
    // The other connection still sees 7 rows on the same file.
    QCOMPARE(column(*otherProgram, "SELECT count(*) FROM DIARIO"), QStringList{"7"});
    otherProgram->execute("DELETE FROM DIARIO WHERE ID_DIARIO = '2601020007'");
    // The other connection's delete shows up on the company's connection, so both still share one
    // file.
    QCOMPARE(company.entries().size(), 6);
    QVERIFY(!QFileInfo::exists(company.path() + ".previous"));
}

// A backup that opens and has the settings table but cannot serve as this company's database: the
// restore says why and the company's database stays in place, sound, and starts again.
void TestDatabaseMaintenance::restoreKeepsTheCompanyWhenTheCopyCannotServe_data()
{
    QTest::addColumn<QString>("backupTables");
    QTest::addColumn<QString>("said");
    // A backup with only the settings table is refused because DIARIO is missing.
    QTest::newRow("settings alone") << "" << "le faltan las tablas DIARIO";
    // The backup's DIARIO has no Fecha column, so the company's upgrade 1, an index on Fecha,
    // fails on it.
    QTest::newRow("upgrade fails") << "CREATE TABLE DIARIO (ID_DIARIO TEXT PRIMARY KEY)" << "La actualización 1";
}

void TestDatabaseMaintenance::restoreKeepsTheCompanyWhenTheCopyCannotServe()
{
    QFETCH(QString, backupTables);
    QFETCH(QString, said);
    CompanyFolder company(12);
    // The company is at version 1, so a restored backup has to go through upgrade 1.
    company.versionPath = writeVersionDatabase(company.dir.path(), db::Engine::Sqlite,
                                               {{1, "CREATE INDEX IX_DIARIO_Fecha ON DIARIO (Fecha);"}});
    ApplyUpgradeScripts(*company.database, company.versionPath);
    const QStringList before = company.entries();
    QTemporaryDir elsewhere;
    const QString source = elsewhere.filePath("copia.mdb");
    writeBytes(source, {});
    {
        auto backup = Database::open(ConnectionSpec::sqliteFile(source));
        createSettings(*backup, true);
        if (!backupTables.isEmpty())
            backup->execute(backupTables);
    }
    company.dialogs.chosenFile = source;
    RestoreBackup(company.site());
    QCOMPARE(company.dialogs.shown.size(), 2);
    QVERIFY2(company.dialogs.shown.last().startsWith("Error: No ha sido posible restaurar la copia de seguridad.")
                 && company.dialogs.shown.last().contains(said),
             qPrintable(company.dialogs.shown.last()));
    QCOMPARE(company.entries(), before);
    QVERIFY(!QFileInfo::exists(company.path() + ".previous"));
    // No staged or renamed DB.mdb.* files are left in the folder.
    QCOMPARE(QDir(company.dir.path()).entryList({"DB.mdb.*"}, QDir::Files), QStringList());
    // The next start finds the company as it was.
    company.database.reset();
    auto restarted = Database::open(ConnectionSpec::sqliteFile(company.path()));
    // Returns 1 with nothing applied, and all 12 rows are there.
    QCOMPARE(ApplyUpgradeScripts(*restarted, company.versionPath), 1);
    QCOMPARE(column(*restarted, "SELECT count(*) FROM DIARIO"), QStringList{"12"});
}

void TestDatabaseMaintenance::compactionKeepsEveryRow()
{
    CompanyFolder company(400);
    // Importe is i × 1.25, so the rows with i below 200 go and the 201 rows from 200 to 400 stay,
    // leaving free pages for the compaction to drop.
    company.database->execute("DELETE FROM DIARIO WHERE Importe < 250");
    const QStringList before = company.entries();
    // Counts the -wal file too, since in WAL mode part of the data may sit there.
    const qint64 sizeBefore = QFileInfo(company.path()).size() + QFileInfo(company.path() + "-wal").size();
    // A stale temp.mdb is replaced; afterwards temp.mdb must be a sound database.
    writeBytes(company.file("temp.mdb"), "left from an earlier run");
    const auto permissions = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser
        | QFileDevice::WriteUser | QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ReadOther;
    // Unusual permissions, so the check below proves the compacted file keeps those of the file it
    // replaces.
    QVERIFY(QFile::setPermissions(company.path(), permissions));

    CompactDatabase(company.site());
    QCOMPARE(company.dialogs.shown, QStringList{"Se ha completado el proceso con éxito."});
    QCOMPARE(company.entries(), before);
    QVERIFY(QFileInfo(company.path()).size() < sizeBefore);
    QCOMPARE(db::databaseFileProblem(company.file("temp.mdb"), "configuracion"), QString());
    QCOMPARE(db::databaseFileProblem(company.path(), "configuracion"), QString());
    QVERIFY(!QFileInfo::exists(company.path() + ".previous"));
    // The settings are read again exactly once after the compaction.
    QCOMPARE(company.reloads, 1);
    QCOMPARE(QFile::permissions(company.path()), permissions);
    // The new file is open for writing through the same Database.
    company.database->execute("DELETE FROM DIARIO");
}

void TestDatabaseMaintenance::openWindowsStopCompactionAndRestore()
{
    CompanyFolder company;
    // One open window is enough for both operations to refuse.
    company.openWindows = 1;
    CompactDatabase(company.site());
    RestoreBackup(company.site());
    QCOMPARE(company.dialogs.shown, QStringList(2, "Debe cerrar todas las ventanas antes de proceder."));
    // Both refused before asking for a file.
    QCOMPARE(company.dialogs.fileDialogs, 0);
    QVERIFY(company.database->isOpen());
    // The compaction did not even start its temp.mdb.
    QVERIFY(!QFileInfo::exists(company.file("temp.mdb")));
}

void TestDatabaseMaintenance::sameFileRefused_data()
{
    QTest::addColumn<bool>("restore");
    QTest::addColumn<QString>("chosen");   // relative to the data folder
    QTest::newRow("backup onto DB.mdb") << false << "DB.mdb";
    // ".mdb" is added first, so "DB" also names the database file.
    QTest::newRow("backup onto DB, .mdb added") << false << "DB";
    // The link and the ".." path reach the database file by another name.
    QTest::newRow("backup through a link") << false << "link.mdb";
    QTest::newRow("backup through ..") << false << "sub/../DB.mdb";
    QTest::newRow("restore from DB.mdb") << true << "DB.mdb";
    QTest::newRow("restore through a link") << true << "link.mdb";
}

void TestDatabaseMaintenance::sameFileRefused()
{
    QFETCH(bool, restore);
    QFETCH(QString, chosen);
    CompanyFolder company;
    QDir(company.dir.path()).mkdir("sub");
    // link.mdb is a symbolic link to DB.mdb.
    QVERIFY(QFile::link(company.path(), company.file("link.mdb")));
    const QStringList before = company.entries();
    company.dialogs.chosenFile = company.file(chosen);
    if (restore)
        RestoreBackup(company.site());
    else
        CreateBackup(company.site());
    // A single critical message, shown before anything is copied.
    QCOMPARE(company.dialogs.shown, QStringList{"Error: No se puede usar el archivo origen como destino."});
    QCOMPARE(company.dialogs.kinds, QList<QMessageBox::Icon>{QMessageBox::Critical});
    QVERIFY(company.database->isOpen());
    QCOMPARE(company.entries(), before);
}

void TestDatabaseMaintenance::fileOperationsNotOfferedOnAServer()
{
    // Without the variable the test returns at once and passes without checking anything.
    if (!qEnvironmentVariableIsSet("PARVELA_TEST_MARIADB"))
        return;
    ScratchDatabase scratch({QStringLiteral("mariadb"), db::Engine::MariaDb}, "server");
    createSettings(scratch.database(), true);
    ScriptedDialogs dialogs;
    const MaintenanceSite site{scratch.database(), scratch.folder(), QString(), dialogs};
    CompactDatabase(site);
    CreateBackup(site);
    RestoreBackup(site);
    QCOMPARE(dialogs.shown.size(), 3);
    // All three operations give one and the same message.
    QCOMPARE(QSet<QString>(dialogs.shown.cbegin(), dialogs.shown.cend()).size(), 1);
    QCOMPARE(dialogs.fileDialogs, 0);
    // The daily copy succeeds on a server without a message and without writing a file.
    QVERIFY(MakeDailyCopy(site));
    QCOMPARE(dialogs.shown.size(), 3);
    QVERIFY(QDir(scratch.folder()).entryList(QDir::Files).isEmpty());
    QVERIFY(scratch.database().isOpen());
}

QTEST_MAIN(TestDatabaseMaintenance)
#include "tst_databasemaintenance.moc"
