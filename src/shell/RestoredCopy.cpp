/*
 * Checks a restored database copy, staged at stagedPath, before it takes the company database's
 * place. It is first upgraded with the scripts of the version database, and then it must hold
 * every company table other than SQLite's own. A copy lacking tables is reported by naming
 * sourcePath and the missing tables; any other failure passes through unchanged.
 */
#include "shell/DatabaseMaintenance.h"

#include "core/Localization.h"
#include "platform/db/Database.h"

using parvela::db::ConnectionSpec;
using parvela::db::Database;
using parvela::db::DbError;

namespace {

QStringList missingTables(Database &copy, const QStringList &companyTables)
{
    QStringList missing;
    for (const QString &table : companyTables) {
        // Tables named sqlite_..., in any case, are SQLite's internal tables and are not required
        // of the copy.
        if (!table.startsWith(QLatin1String("sqlite_"), Qt::CaseInsensitive) && !copy.hasTable(table))
            missing << table;
    }
    return missing;
}

DbError notThisCompany(const QString &sourcePath, const QStringList &missing)
{
    return DbError(parvela::db::DbErrorKind::OpenFailed,
                   LocalizeText("El archivo «%1» no es una copia de la base de datos de la empresa: le faltan las tablas %2.")
                       .arg(sourcePath, missing.join(QStringLiteral(", "))));
}

} // namespace

void PrepareRestoredCopy(const QString &stagedPath, const QString &sourcePath, const QStringList &companyTables,
                         const QString &versionDatabasePath)
{
    const auto copy = Database::open(ConnectionSpec::sqliteFile(stagedPath));
    try {
        ApplyUpgradeScripts(*copy, versionDatabasePath);
    } catch (const DbError &) {
        // A copy that lacks the company's tables fails its upgrade too; that is the better reason.
        const QStringList missing = missingTables(*copy, companyTables);
        if (!missing.isEmpty())
            throw notThisCompany(sourcePath, missing);
        // When every table is present, the upgrade's own error is rethrown as it was.
        throw;
    }
    // A successful upgrade does not prove the tables are there, so they are checked here as well.
    const QStringList missing = missingTables(*copy, companyTables);
    if (!missing.isEmpty())
        throw notThisCompany(sourcePath, missing);
}
