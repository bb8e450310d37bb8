#include "shell/DatabaseMaintenance.h"

#include "core/Localization.h"
#include "shell/MaintenanceDialogs.h"
#include "platform/db/Database.h"
#include "platform/db/SqliteFileOps.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

using parvela::db::Database;
using parvela::db::DbError;

namespace {

void dateFile(const QString &path, const QDate &day)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadWrite)
        || !file.setFileTime(QDateTime(day, QTime(0, 0)), QFileDevice::FileModificationTime))
        throw DbError(parvela::db::DbErrorKind::Other,
                      LocalizeText("No se puede cambiar la fecha del archivo «%1»: %2").arg(path, file.errorString()));
}

} // namespace

bool MakeDailyCopy(Database &db, const QString &dataDir)
{
    return MakeDailyCopy(db, dataDir, QDate::currentDate(), StandardMaintenanceDialogs());
}

bool MakeDailyCopy(Database &db, const QString &dataDir, const QDate &today, MaintenanceDialogs &dialogs)
{
    if (db.engine() != parvela::db::Engine::Sqlite)
        return true;
    const QString copyPath = QDir(dataDir).filePath(QStringLiteral("last.mdb"));
    const QFileInfo copy(copyPath);
    if (copy.exists() && copy.lastModified().date() == today)
        return true;
    try {
        parvela::db::copyOpenDatabase(db.sqliteHandle(), copyPath);
        dateFile(copyPath, today);
    } catch (const DbError &error) {
        dialogs.message(LocalizeText("La copia de seguridad automática ha fallado.") + QStringLiteral("\n\n")
                            + error.message(),
                        QMessageBox::Critical, QMessageBox::Ok);
        return false;
    }
    return true;
}
