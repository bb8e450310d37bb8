/*
 * Brings the company database up to the schema held in Version.mdb by running its numbered
 * scripts. ApplyUpgradeScripts reads the stored DBVersion and loads every higher-numbered script
 * from the engine's table, opening Version.mdb read-only. It refuses the whole batch if any
 * statement starts or ends a transaction. Then it runs each script, together with writing its
 * number, under one TransactionGuard. SplitUpgradeScript cuts a script into statements at lines
 * ending in ";". UpgradeDatabase reloads the settings row whether or not the upgrade throws.
 */
#include "shell/DatabaseMaintenance.h"

#include "core/Localization.h"
#include "core/SettingsRow.h"
#include "platform/db/Database.h"
#include "platform/db/TransactionGuard.h"

#include <QRegularExpression>
#include <QSqlQuery>
#include <vector>

using parvela::db::ConnectionSpec;
using parvela::db::Database;
using parvela::db::DbError;
using parvela::db::Engine;

namespace {

const QString SettingsTable = QStringLiteral("configuracion");
const QString VersionColumn = QStringLiteral("DBVersion");

// One row of the script table: ID_VERSION as number and SQL as text.
struct UpgradeScript {
    int number;
    QString text;
};

// Strips trailing whitespace only; leading blanks are kept.
QString rightTrimmed(const QString &text)
{
    qsizetype end = text.size();
    while (end > 0 && text.at(end - 1).isSpace())
        --end;
    return text.left(end);
}

std::vector<UpgradeScript> scriptsAbove(int version, const QString &versionDatabasePath, Engine engine)
{
    // Version.mdb is only read, so it is opened read-only.
    ConnectionSpec spec = ConnectionSpec::sqliteFile(versionDatabasePath);
    spec.readOnly = true;
    const auto versions = Database::open(spec);
    const QString table = UpgradeScriptTable(engine);
    if (!versions->hasTable(table))
        throw DbError(parvela::db::DbErrorKind::NotFound,
                      LocalizeText("El archivo «%1» no contiene la tabla de actualizaciones «%2».")
                          .arg(versionDatabasePath, table));
    // The table name is quoted by the dialect and the version is bound. Ascending order makes the
    // scripts apply in number order.
    QSqlQuery query = versions->run(QStringLiteral("SELECT ID_VERSION, SQL FROM %1 WHERE ID_VERSION > ? ORDER BY ID_VERSION")
                                        .arg(versions->dialect().quoteIdentifier(table)),
                                    {version});
    std::vector<UpgradeScript> scripts;
    while (query.next())
        scripts.push_back({query.value(0).toInt(), query.value(1).toString()});
    return scripts;
}

void executeStatement(Database &db, const QString &statement)
{
    // The statement text is run as it stands, with no bound values.
    QSqlQuery query(db.connection());
    if (!query.exec(statement))
        throw DbError::fromSql(query.lastError());
}

// Writes the version into every settings row (the table holds one); an empty table gets its row.
// A database from before the version column gets the column first.
void storeSchemaVersion(Database &db, int version)
{
    const auto &dialect = db.dialect();
    // Adding the column with a default of 0 gives existing rows a value before the UPDATE that
    // follows. It runs inside the calling script's transaction.
    if (!db.hasColumn(SettingsTable, VersionColumn))
        executeStatement(db, QStringLiteral("ALTER TABLE %1 ADD COLUMN %2 INTEGER NOT NULL DEFAULT 0")
                                 .arg(dialect.quoteIdentifier(SettingsTable), dialect.quoteIdentifier(VersionColumn)));
    const int rows = db.execute(QStringLiteral("UPDATE %1 SET %2 = ?")
                                    .arg(dialect.quoteIdentifier(SettingsTable), dialect.quoteIdentifier(VersionColumn)),
                                {version});
    // An UPDATE that touched no rows means the table is empty, so a row with Codigo '1' is
    // inserted holding the version.
    if (rows == 0)
        db.execute(QStringLiteral("INSERT INTO %1 (Codigo, %2) VALUES ('1', ?)")
                       .arg(dialect.quoteIdentifier(SettingsTable), dialect.quoteIdentifier(VersionColumn)),
                   {version});
}

void applyScript(Database &db, const UpgradeScript &script)
{
    try {
        // commit is reached only after every statement and the version write have succeeded.
        parvela::db::TransactionGuard transaction(db);
        for (const QString &statement : SplitUpgradeScript(script.text))
            executeStatement(db, statement);
        storeSchemaVersion(db, script.number);
        transaction.commit();
    } catch (const DbError &error) {
        // The error is thrown again with the script number prefixed; its kind and native code are
        // kept.
        throw DbError(error.kind(),
                      LocalizeText("La actualización %1 de la base de datos ha fallado: %2")
                          .arg(script.number)
                          .arg(error.message()),
                      error.nativeCode());
    }
}

// The statement's first word, past blanks and comments, in upper case.
QString firstWord(const QString &statement)
{
    static const QRegularExpression lead(QStringLiteral("^(?:\\s+|--[^\\n]*(?:\\n|$)|/\\*.*?\\*/)*([A-Za-z]+)"),
                                         QRegularExpression::DotMatchesEverythingOption);
    return lead.match(statement).captured(1).toUpper();
}

// Each script commits together with its version: a statement that ends or opens a transaction of
// its own would leave part of a script applied. Every script to run is read before any runs.
void refuseTransactionStatements(const std::vector<UpgradeScript> &scripts)
{
    static const QStringList transactionWords{QStringLiteral("BEGIN"),    QStringLiteral("COMMIT"),
                                              QStringLiteral("END"),      QStringLiteral("ROLLBACK"),
                                              QStringLiteral("SAVEPOINT"), QStringLiteral("RELEASE"),
                                              QStringLiteral("START"),    QStringLiteral("XA")};
    for (const UpgradeScript &script : scripts) {
        for (const QString &statement : SplitUpgradeScript(script.text)) {
            // The first offending statement throws before any script has run.
            if (transactionWords.contains(firstWord(statement)))
                throw DbError(parvela::db::DbErrorKind::Other,
                              LocalizeText("La actualización %1 de la base de datos contiene una instrucción de transacción («%2»), que no se permite en las actualizaciones; no se ha aplicado ninguna actualización.")
                                  .arg(script.number)
                                  .arg(statement.trimmed()));
        }
    }
}

} // namespace

QString UpgradeScriptTable(Engine engine)
{
    // MariaDB reads VersionMariaDB; every other engine reads Version.
    return engine == Engine::MariaDb ? QStringLiteral("VersionMariaDB") : QStringLiteral("Version");
}

QStringList SplitUpgradeScript(const QString &script)
{
    QStringList statements;
    QString buffer;
    const QStringList lines = script.split(QRegularExpression(QStringLiteral("\r\n|\n|\r")));
    for (const QString &line : lines) {
        // Lines are added to the buffer one at a time, and a statement ends where the trimmed
        // buffer ends in ";". For "CREATE TABLE t (\n a INT);\nUPDATE t SET a = 1" this gives
        // "CREATE TABLE t (\r\n a INT);" and "UPDATE t SET a = 1".
        buffer += line;
        const QString statement = rightTrimmed(buffer);
        if (statement.endsWith(QLatin1Char(';'))) {
            // A line holding only ";" ends the buffer but adds no statement.
            if (statement.trimmed() != QLatin1String(";"))
                statements << statement;
            buffer.clear();
        } else {
            // Lines joined with CRLF keep a multi-line statement's layout, so a "--" comment still
            // ends at its line.
            buffer += QStringLiteral("\r\n");
        }
    }
    const QString rest = rightTrimmed(buffer);
    // Text left after the last ";" line counts only when it is not blank.
    if (!rest.trimmed().isEmpty())
        statements << rest;
    return statements;
}

int StoredSchemaVersion(Database &db)
{
    if (!db.hasColumn(SettingsTable, VersionColumn))
        return 0;
    // A SELECT with no WHERE reads DBVersion from the settings table's row.
    return db.scalar(QStringLiteral("SELECT %1 FROM %2")
                         .arg(db.dialect().quoteIdentifier(VersionColumn), db.dialect().quoteIdentifier(SettingsTable)))
        .toInt();
}

int ApplyUpgradeScripts(Database &db, const QString &versionDatabasePath)
{
    // When no script is above the stored version, that stored version is what gets returned.
    int version = StoredSchemaVersion(db);
    const std::vector<UpgradeScript> scripts = scriptsAbove(version, versionDatabasePath, db.engine());
    // The whole batch is checked before any script applies.
    refuseTransactionStatements(scripts);
    for (const UpgradeScript &script : scripts) {
        applyScript(db, script);
        // A throw from applyScript leaves the scripts before it committed.
        version = script.number;
    }
    return version;
}

void UpgradeDatabase(Database &db, const std::function<void()> &reloadSettings, const QString &versionDatabasePath)
{
    // The settings are reloaded on failure as well, so they reflect the scripts that committed
    // before it.
    try {
        ApplyUpgradeScripts(db, versionDatabasePath);
    } catch (...) {
        reloadSettings();
        throw;
    }
    reloadSettings();
}

void UpgradeDatabase(Database &db, SettingsRow &settings, const QString &versionDatabasePath)
{
    // Adapts a SettingsRow to the callback form by calling its reload.
    UpgradeDatabase(db, [&settings] { settings.reload(); }, versionDatabasePath);
}
