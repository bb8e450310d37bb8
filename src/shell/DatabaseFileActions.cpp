/*
 * Carries out the main window's file-level maintenance on a SQLite company database: compaction,
 * backup to a chosen file, and restore from one. Compaction and restore share one route. A checked
 * copy is staged beside the database file, and swapInDatabase puts it in place while keeping the
 * old file as ".previous" until the new one opens and, for a restore, is upgraded.
 * replaceAndReport then reopens the connection if needed, reloads settings, resets the current
 * folder and shows the outcome. Backup copies the open database without closing it.
 */
#include "shell/DatabaseMaintenance.h"

#include "core/Localization.h"
#include "shell/MaintenanceDialogs.h"
#include "platform/db/Database.h"
#include "platform/db/SqliteFileOps.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

using parvela::db::Database;
using parvela::db::DbError;

namespace {

// The filter used by both the backup save dialog and the restore open dialog.
const QString FileFilter = QStringLiteral("Archivos MDB (.mdb) (*.mdb)");
// Passed to databaseFileProblem when a source file is checked before staging.
const QString SettingsTable = QStringLiteral("configuracion");

QString databasePath(const MaintenanceSite &site)
{
    return site.database.spec().filePath;
}

// A non-empty reason is appended after a blank line.
void showError(const MaintenanceSite &site, QString text, const QString &reason = {})
{
    if (!reason.isEmpty())
        text += QStringLiteral("\n\n") + reason;
    site.dialogs.message(text, QMessageBox::Critical, QMessageBox::Ok);
}

void showSuccess(const MaintenanceSite &site)
{
    site.dialogs.message(LocalizeText("Se ha completado el proceso con éxito."), QMessageBox::Information,
                         QMessageBox::Ok);
}

// The file operations work on a database file; a server keeps its own copies.
bool offeredHere(const MaintenanceSite &site)
{
    if (site.database.engine() == parvela::db::Engine::Sqlite)
        return true;
    site.dialogs.message(LocalizeText("Esta operación solo está disponible cuando la base de datos es un archivo. Con un servidor de bases de datos, utilice las copias del propio servidor."),
                         QMessageBox::Information, QMessageBox::Ok);
    return false;
}

bool noWindowOpen(const MaintenanceSite &site)
{
    if (site.openWindowCount() == 0)
        return true;
    showError(site, LocalizeText("Debe cerrar todas las ventanas antes de proceder."));
    return false;
}

// The path a file has or would have once links and "." or ".." are resolved.
QString canonicalPath(const QString &path)
{
    // An existing file is resolved to its canonical path, so links and "." or ".." parts all
    // collapse.
    const QFileInfo info(path);
    if (info.exists())
        return info.canonicalFilePath();
    // For a file not yet there, its folder is made canonical and the name added. If the folder is
    // missing too, the plain absolute path is used.
    const QString folder = QFileInfo(info.absolutePath()).canonicalFilePath();
    return folder.isEmpty() ? info.absoluteFilePath() : QDir(folder).filePath(info.fileName());
}

bool refusedAsSameFile(const MaintenanceSite &site, const QString &chosen)
{
    // Comparing canonical forms means a path like "data/../data/x.mdb" is refused when it names
    // the database itself.
    if (canonicalPath(chosen) != canonicalPath(databasePath(site)))
        return false;
    showError(site, LocalizeText("Error: No se puede usar el archivo origen como destino."));
    return true;
}

// With the connection closed, puts stagedPath in the place of the database file and opens it, then
// runs afterOpen on it; when the new file does not open or afterOpen fails, the previous one comes
// back. Throws DbError when it did not happen.
void swapInDatabase(const MaintenanceSite &site, const QString &stagedPath,
                    const std::function<void()> &afterOpen = [] {})
{
    const QString target = databasePath(site);
    const QString previous = target + QStringLiteral(".previous");
    // The connection is closed before the file under it is replaced.
    site.database.close();
    try {
        parvela::db::replaceDatabaseFile(stagedPath, target, previous);
    } catch (const DbError &) {
        // On a failed replacement only the staged file is removed. The connection stays closed,
        // and replaceAndReport reopens it.
        QFile::remove(stagedPath);
        throw;
    }
    try {
        site.database.reopen();
        afterOpen();
    } catch (const DbError &) {
        // The connection that opened the new file, or failed to, is closed before the previous
        // file is put back.
        site.database.close();
        parvela::db::restorePreviousDatabase(previous, target);
        throw;
    }
    // The previous file is dropped only after the new one has opened and afterOpen has returned.
    parvela::db::discardPreviousDatabase(previous);
}

// A copy of sourcePath beside the database file, checked, ready to be swapped in.
QString stagedCopyOf(const MaintenanceSite &site, const QString &sourcePath)
{
    // The source is checked before anything is copied; an empty problem means it can be used.
    const QString problem = parvela::db::databaseFileProblem(sourcePath, SettingsTable);
    if (!problem.isEmpty())
        throw DbError(parvela::db::DbErrorKind::OpenFailed, problem);
    const QString staged = parvela::db::scratchPathBeside(databasePath(site));
    try {
        parvela::db::copyDatabaseFile(sourcePath, staged);
    } catch (...) {
        QFile::remove(staged);
        throw;
    }
    return staged;
}

// Runs the file work of an action, then, whatever became of it, makes the data folder current and
// the connection and the settings row open again, and says how it went. True when it succeeded.
bool replaceAndReport(const MaintenanceSite &site, const std::function<void()> &fileWork, const QString &failureText)
{
    QString reason;
    bool succeeded = true;
    try {
        fileWork();
    } catch (const DbError &error) {
        succeeded = false;
        reason = error.message();
    }
    // The current folder is set back to the data folder whatever the file work left behind.
    QDir::setCurrent(site.dataDir);
    // Reopening only when closed covers a failure that left the connection shut, and a compaction
    // that closed it before the work.
    if (!site.database.isOpen())
        site.database.reopen();
    // Settings are read again after success and after failure alike.
    site.reloadSettings();
    if (succeeded)
        showSuccess(site);
    else
        showError(site, failureText, reason);
    return succeeded;
}

} // namespace

void CompactDatabase(const MaintenanceSite &site)
{
    if (!offeredHere(site) || !noWindowOpen(site))
        return;
    const QString rebuilt = QDir(site.dataDir).filePath(QStringLiteral("temp.mdb"));
    // Closing before the work means the rebuild reads the file with no connection open on it.
    site.database.close();
    replaceAndReport(
        site,
        [&] {
            // A leftover temp.mdb is removed first; one that cannot be removed stops the
            // compaction with its own message.
            if (QFileInfo::exists(rebuilt) && !QFile::remove(rebuilt))
                throw DbError(parvela::db::DbErrorKind::Other,
                              LocalizeText("No se puede borrar el archivo «%1».").arg(rebuilt));
            parvela::db::rebuildDatabaseFile(databasePath(site), rebuilt);
            // The rebuilt file is checked and copied again beside the database, and that copy is
            // swapped in. temp.mdb itself stays in the data folder.
            swapInDatabase(site, stagedCopyOf(site, rebuilt));
        },
        LocalizeText("Se ha producido un error al compactar la base de datos."));
}

void CreateBackup(const MaintenanceSite &site, const QDate &today)
{
    if (!offeredHere(site))
        return;
    const QString desktop = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
    // The proposed name is the day as day-month-year plus ".mdb", placed on the desktop.
    const QString proposed = QDir(desktop).filePath(today.toString(QStringLiteral("dd-MM-yyyy")) + QStringLiteral(".mdb"));
    QString target = site.dialogs.saveFileName(LocalizeText("Crear copia de seguridad"), proposed, FileFilter);
    if (target.isEmpty())
        return;
    // A name with no dot at all gets ".mdb" appended.
    if (!target.contains(QLatin1Char('.')))
        target += QStringLiteral(".mdb");
    if (refusedAsSameFile(site, target))
        return;
    try {
        // The copy is made from the open handle while the connection stays open, and no window
        // check is needed.
        parvela::db::copyOpenDatabase(site.database.sqliteHandle(), target);
        showSuccess(site);
    } catch (const DbError &error) {
        showError(site, LocalizeText("Error: No ha sido posible crear la copia de seguridad."), error.message());
    }
    // Runs after the save dialog whatever the outcome.
    QDir::setCurrent(site.dataDir);
}

void RestoreBackup(const MaintenanceSite &site)
{
    if (!offeredHere(site) || !noWindowOpen(site))
        return;
    const QString source = site.dialogs.openFileName(LocalizeText("Restaurar copia de seguridad"), FileFilter);
    // An empty name means the dialog was cancelled.
    if (source.isEmpty() || refusedAsSameFile(site, source))
        return;
    // Only Yes goes on; both No and Cancel stop here.
    if (site.dialogs.message(LocalizeText("¿Está seguro que desea reemplazar la base de datos actual?"),
                             QMessageBox::Information, QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel)
        != QMessageBox::Yes)
        return;
    RestoreFromFile(site, source);
}

bool RestoreFromFile(const MaintenanceSite &site, const QString &source)
{
    // The open database's tables, read before any file work, are what the staged backup must
    // contain.
    const QStringList companyTables = site.database.tables();
    return replaceAndReport(
        site,
        [&] {
            const QString staged = stagedCopyOf(site, source);
            try {
                // The staged copy is upgraded and checked before it replaces anything. Any failure
                // removes it, and the live file stays untouched.
                PrepareRestoredCopy(staged, source, companyTables, site.versionDatabasePath);
            } catch (...) {
                QFile::remove(staged);
                throw;
            }
            // The upgrade runs on the reopened live database. If it throws, swapInDatabase puts
            // the previous file back.
            swapInDatabase(site, staged, [&] { ApplyUpgradeScripts(site.database, site.versionDatabasePath); });
        },
        LocalizeText("Error: No ha sido posible restaurar la copia de seguridad."));
}
