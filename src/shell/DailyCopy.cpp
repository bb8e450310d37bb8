/*
 * Keeps one automatic copy of a SQLite company database, last.mdb in the data folder, and clears
 * scratch files left by interrupted file work. MakeDailyCopy skips other engines and a copy
 * already dated today. It then runs SQLite's quick check. A sound database is copied while open,
 * and the copy is stamped with today's date at midnight. When damage is found, the copy is left
 * alone and the person may restore from it. RemoveStaleScratchFiles passes the database file,
 * last.mdb and temp.mdb to the platform cleanup with a fifteen-minute age limit.
 */
#include "shell/DatabaseMaintenance.h"

#include "core/Localization.h"
#include "shell/MaintenanceDialogs.h"
#include "platform/db/Database.h"
#include "platform/db/SqliteFileOps.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>

using parvela::db::Database;
using parvela::db::DbError;

namespace {

// A scratch file that has not been written for this long belongs to no copy in progress.
constexpr int StaleScratchSeconds = 15 * 60;

// The file is opened ReadWrite because setFileTime needs an open file. Any failure becomes a
// DbError, so MakeDailyCopy's catch shows it as a failed copy.
void dateFile(const QString &path, const QDate &day)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadWrite)
        || !file.setFileTime(QDateTime(day, QTime(0, 0)), QFileDevice::FileModificationTime))
        throw DbError(parvela::db::DbErrorKind::Other,
                      LocalizeText("No se puede cambiar la fecha del archivo «%1»: %2").arg(path, file.errorString()));
}

// What SQLite's quick check finds wrong in the open database; empty when it is sound.
QString damageFound(Database &db)
{
    try {
        // A sound database returns exactly one row holding "ok". Any other set of rows is joined
        // one per line as the findings.
        QSqlQuery check = db.run(QStringLiteral("PRAGMA quick_check"));
        QStringList findings;
        while (check.next())
            findings << check.value(0).toString();
        return findings == QStringList{QStringLiteral("ok")} ? QString() : findings.join(QLatin1Char('\n'));
    } catch (const DbError &error) {
        // A check that cannot run counts as damage, with the error message as its finding, so no
        // copy is made from that database.
        return error.message();
    }
}

// The database is damaged: the earlier copy stays as it is, and the person may go back to it. The
// check's findings (up to a hundred lines) wait in the message's expandable part.
bool answerDamage(const MaintenanceSite &site, const QString &copyPath, const QString &findings)
{
    const QString damage = LocalizeText("La base de datos «%1» está dañada.").arg(site.database.spec().filePath);
    // With no earlier copy there is nothing to restore from: only the message is shown, and the
    // result is false.
    if (!QFileInfo::exists(copyPath)) {
        site.dialogs.message(damage + QStringLiteral("\n\n")
                                 + LocalizeText("No hay ninguna copia automática anterior desde la que restaurarla. Restaure una copia de seguridad."),
                             QMessageBox::Critical, QMessageBox::Ok, findings);
        return false;
    }
    // The day shown is the copy's modification date, which dateFile set to the day it was made, in
    // the locale's short format.
    const QString day = QLocale().toString(QFileInfo(copyPath).lastModified().date(), QLocale::ShortFormat);
    const int answer = site.dialogs.message(
        damage + QStringLiteral("\n\n")
            + LocalizeText("La copia automática del %1 se ha conservado sin cambios. ¿Desea restaurar la base de datos desde esa copia? Se perderán los cambios posteriores a ese día.")
                  .arg(day),
        QMessageBox::Critical, QMessageBox::Yes | QMessageBox::No, findings);
    // True only when the person answers Yes and the restore succeeds; RestoreFromFile shows its
    // own outcome.
    return answer == QMessageBox::Yes && RestoreFromFile(site, copyPath);
}

} // namespace

bool MakeDailyCopy(const MaintenanceSite &site, const QDate &today)
{
    Database &db = site.database;
    if (db.engine() != parvela::db::Engine::Sqlite)
        return true;
    const QString copyPath = QDir(site.dataDir).filePath(QStringLiteral("last.mdb"));
    const QFileInfo copy(copyPath);
    // Dates are compared, not times, so a copy stamped at midnight today counts as done.
    if (copy.exists() && copy.lastModified().date() == today)
        return true;
    const QString findings = damageFound(db);
    if (!findings.isEmpty())
        return answerDamage(site, copyPath, findings);
    try {
        // The copy is read through the open handle, so the connection stays open.
        parvela::db::copyOpenDatabase(db.sqliteHandle(), copyPath);
        dateFile(copyPath, today);
    } catch (const DbError &error) {
        site.dialogs.message(LocalizeText("La copia de seguridad automática ha fallado.") + QStringLiteral("\n\n")
                                 + error.message(),
                             QMessageBox::Critical, QMessageBox::Ok);
        return false;
    }
    return true;
}

void RemoveStaleScratchFiles(const MaintenanceSite &site)
{
    if (site.database.engine() != parvela::db::Engine::Sqlite)
        return;
    const QDir folder(site.dataDir);
    // Each listed path is handed to the cleanup together with the age in seconds.
    parvela::db::removeStaleScratchFiles({site.database.spec().filePath, folder.filePath(QStringLiteral("last.mdb")),
                                          folder.filePath(QStringLiteral("temp.mdb"))},
                                         StaleScratchSeconds);
}
