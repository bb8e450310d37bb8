#include "platform/db/SqliteFileOps.h"

#include "platform/system/ScratchFile.h"

#include "platform/db/DbError.h"
#include "platform/db/SqliteHardening.h"
#include "platform/db/TextIndexFill.h"
#include "platform/text/Translate.h"

#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QFileInfo>
#include <QTemporaryFile>
#include <cerrno>
#include <cstring>
#include <filesystem>

namespace parvela::db {

namespace {

QString tr(const char *text)
{
    return text::translate(QString::fromUtf8(text));
}

QString nativeMessage(sqlite3 *db)
{
    return QString::fromUtf8(db ? sqlite3_errmsg(db) : "out of memory");
}

DbError failure(const QString &message)
{
    return DbError(DbErrorKind::Other, message);
}

// An SQLite connection of our own, closed when the scope ends.
class File {
public:
    File(const QString &path, int flags) : m_path(path)
    {
        const int rc = sqlite3_open_v2(QFile::encodeName(path).constData(), &m_db, flags, nullptr);
        if (rc != SQLITE_OK) {
            const QString detail = nativeMessage(m_db);
            sqlite3_close_v2(m_db);
            m_db = nullptr;
            throw DbError(DbErrorKind::OpenFailed,
                          tr("No se puede abrir la base de datos «%1»").arg(path) + QStringLiteral(": ") + detail);
        }
        hardenSqliteConnection(m_db);
        sqlite3_busy_timeout(m_db, 10000);
    }
    ~File() { sqlite3_close_v2(m_db); }
    File(const File &) = delete;
    File &operator=(const File &) = delete;

    sqlite3 *handle() const { return m_db; }

    // Runs one statement that takes at most one text parameter; returns the first column of every row.
    QStringList run(const char *sql, const QString &parameter = {}) const
    {
        sqlite3_stmt *statement = nullptr;
        if (sqlite3_prepare_v2(m_db, sql, -1, &statement, nullptr) != SQLITE_OK)
            throw lastError();
        if (!parameter.isNull()) {
            const QByteArray bytes = parameter.toUtf8();
            sqlite3_bind_text(statement, 1, bytes.constData(), int(bytes.size()), SQLITE_TRANSIENT);
        }
        QStringList rows;
        int rc;
        while ((rc = sqlite3_step(statement)) == SQLITE_ROW)
            rows << QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(statement, 0)));
        sqlite3_finalize(statement);
        if (rc != SQLITE_DONE)
            throw lastError();
        return rows;
    }

    void close()
    {
        if (sqlite3_close(m_db) != SQLITE_OK)
            throw failure(tr("No se puede cerrar la base de datos «%1»").arg(m_path) + QStringLiteral(": ")
                          + nativeMessage(m_db));
        m_db = nullptr;
    }

private:
    DbError lastError() const
    {
        if (sqlite3_errcode(m_db) == SQLITE_NOTADB)
            return DbError(DbErrorKind::OpenFailed,
                           tr("El archivo «%1» no es una base de datos válida: %2").arg(m_path, nativeMessage(m_db)));
        return failure(tr("Error en la base de datos «%1»: %2").arg(m_path, nativeMessage(m_db)));
    }

    QString m_path;
    sqlite3 *m_db = nullptr;
};

void removeScratch(const QString &path)
{
    QFile::remove(path);
    QFile::remove(path + QStringLiteral("-journal"));
    QFile::remove(path + QStringLiteral("-wal"));
    QFile::remove(path + QStringLiteral("-shm"));
}

// A scratch file is private to its owner; in the place of a file it takes that file's permissions,
// or those a new file of the user gets.
void takePermissionsOf(const QString &scratch, const QString &target)
{
    if (QFileInfo::exists(target)) {
        QFile::setPermissions(scratch, QFile::permissions(target));
        return;
    }
    const mode_t mask = ::umask(0);
    ::umask(mask);
    ::chmod(QFile::encodeName(scratch).constData(), 0666 & ~mask);
}

void renameOver(const QString &from, const QString &to)
{
    std::error_code error;
    std::filesystem::rename(QFile::encodeName(from).toStdString(), QFile::encodeName(to).toStdString(), error);
    if (error)
        throw failure(tr("No se puede escribir el archivo «%1»: %2")
                          .arg(to, QString::fromLocal8Bit(error.message().c_str())));
}

// Leaves a copy as one self-contained file, whatever journal mode its source used.
void makeSingleFile(const File &copy)
{
    copy.run("PRAGMA journal_mode=DELETE");
}

// A rebuilt file may number the rows of a table anew: every text index read from another table
// (an FTS5 table with external content) is read again, then merged into one segment. An index that
// was still being filled is complete afterwards.
void rebuildTextIndexes(const File &file)
{
    const QStringList indexes = file.run("SELECT name FROM sqlite_master WHERE type = 'table' "
                                         "AND sql LIKE 'CREATE VIRTUAL TABLE%USING fts5%content=%'");
    const QByteArray pendingTable(PendingTextIndexTable);
    const bool pendingListed = !file.run("SELECT name FROM sqlite_master WHERE type = 'table' AND name = ?1 COLLATE NOCASE",
                                         QString::fromLatin1(pendingTable))
                                    .isEmpty();
    for (const QString &name : indexes) {
        const QByteArray quoted = name.toUtf8().replace('"', "\"\"");
        const QByteArray command = "INSERT INTO \"" + quoted + "\" (\"" + quoted + "\", rank) VALUES ";
        const bool pending = pendingListed
                             && !file.run(("SELECT Indice FROM " + pendingTable + " WHERE Indice = ?1").constData(), name).isEmpty();
        for (const char *work : {"rebuild", "optimize"})
            file.run((command + "('" + work + "', NULL)").constData());
        if (pending)
            file.run(("DELETE FROM " + pendingTable + " WHERE Indice = ?1").constData(), name);
    }
}

// Copies every page of source into a scratch file beside targetPath and renames it into place.
void backUpInto(sqlite3 *source, const QString &targetPath)
{
    const QString scratch = scratchPathBeside(targetPath);
    try {
        File target(scratch, SQLITE_OPEN_READWRITE);
        sqlite3_backup *backup = sqlite3_backup_init(target.handle(), "main", source, "main");
        if (!backup)
            throw failure(tr("No se puede copiar la base de datos en «%1»").arg(targetPath) + QStringLiteral(": ")
                          + nativeMessage(target.handle()));
        int rc;
        int waits = 0;
        // One step copies the whole database inside one read transaction of the source.
        while ((rc = sqlite3_backup_step(backup, -1)) == SQLITE_BUSY || rc == SQLITE_LOCKED) {
            if (++waits > 200)
                break;
            sqlite3_sleep(50);
        }
        sqlite3_backup_finish(backup);
        if (rc != SQLITE_DONE)
            throw failure(tr("No se puede copiar la base de datos en «%1»").arg(targetPath) + QStringLiteral(": ")
                          + QString::fromUtf8(sqlite3_errstr(rc)));
        makeSingleFile(target);
        target.close();
        takePermissionsOf(scratch, targetPath);
        renameOver(scratch, targetPath);
    } catch (...) {
        removeScratch(scratch);
        throw;
    }
}

// What follows a target's name in a scratch file's name (see scratchTemplate).
const QString ScratchSuffixPattern = QRegularExpression::escape(parvela::system::scratchMarker) + QStringLiteral("[A-Za-z0-9]{6}");

// The file a scratch file stands in for: the path itself when it is no scratch name.
QString scratchTarget(const QString &path)
{
    static const QRegularExpression suffix(QStringLiteral("(%1)+$").arg(ScratchSuffixPattern));
    QString target = path;
    target.remove(suffix);
    return target;
}

} // namespace

QString scratchPathBeside(const QString &path)
{
    // A copy staged under a scratch name gets its own scratch beside the real target, so every
    // scratch file carries one suffix after the name the clean-up looks for.
    QTemporaryFile file(parvela::system::scratchTemplate(scratchTarget(path)));
    file.setAutoRemove(false);
    if (!file.open())
        throw failure(tr("No se puede escribir el archivo «%1»: %2").arg(path, file.errorString()));
    return file.fileName();
}

QStringList removeStaleScratchFiles(const QStringList &targetPaths, int minimumAgeSeconds)
{
    QStringList removed;
    const QDateTime before = QDateTime::currentDateTime().addSecs(-minimumAgeSeconds);
    for (const QString &target : targetPaths) {
        const QFileInfo info(target);
        // The characters QTemporaryFile puts in place of its XXXXXX, then a journal's suffix.
        const QRegularExpression scratch(QStringLiteral("^%1(%2)+(-journal|-wal|-shm)?$")
                                             .arg(QRegularExpression::escape(info.fileName()), ScratchSuffixPattern));
        const QDir folder = info.absoluteDir();
        for (const QFileInfo &candidate : folder.entryInfoList(QDir::Files | QDir::Hidden)) {
            if (scratch.match(candidate.fileName()).hasMatch() && candidate.lastModified() < before
                && QFile::remove(candidate.absoluteFilePath()))
                removed << candidate.absoluteFilePath();
        }
    }
    return removed;
}

void copyOpenDatabase(sqlite3 *source, const QString &targetPath)
{
    if (!source)
        throw failure(tr("La base de datos no es un archivo que se pueda copiar."));
    backUpInto(source, targetPath);
}

void copyDatabaseFile(const QString &sourcePath, const QString &targetPath)
{
    const File source(sourcePath, SQLITE_OPEN_READONLY);
    backUpInto(source.handle(), targetPath);
}

void rebuildDatabaseFile(const QString &sourcePath, const QString &targetPath)
{
    {
        const File source(sourcePath, SQLITE_OPEN_READWRITE);
        source.run("VACUUM INTO ?1", targetPath);
    }
    File rebuilt(targetPath, SQLITE_OPEN_READWRITE);
    rebuildTextIndexes(rebuilt);
    makeSingleFile(rebuilt);
    rebuilt.close();
}

QString databaseFileProblem(const QString &path, const QString &requiredTable)
{
    if (!QFileInfo(path).isFile())
        return tr("No se encuentra el archivo de base de datos «%1».").arg(path);
    try {
        const File file(path, SQLITE_OPEN_READONLY);
        const QStringList findings = file.run("PRAGMA integrity_check");
        if (findings != QStringList{QStringLiteral("ok")})
            return tr("El archivo «%1» no ha superado la comprobación de integridad: %2")
                .arg(path, findings.value(0));
        if (!requiredTable.isEmpty()
            && file.run("SELECT name FROM sqlite_master WHERE type = 'table' AND name = ?1 COLLATE NOCASE",
                        requiredTable)
                   .isEmpty())
            return tr("El archivo «%1» no contiene la tabla «%2».").arg(path, requiredTable);
    } catch (const DbError &error) {
        return error.message();
    }
    return {};
}

void replaceDatabaseFile(const QString &stagedPath, const QString &databasePath, const QString &previousPath)
{
    // A write-ahead log exists while any connection has the database open; a non-empty rollback
    // journal holds a transaction in progress or one to be undone. Either belongs to the file in
    // place and would be applied to the new one.
    const QFileInfo log(databasePath + QStringLiteral("-wal"));
    const QFileInfo journal(databasePath + QStringLiteral("-journal"));
    if (log.exists() || (journal.exists() && journal.size() > 0))
        throw failure(tr("La base de datos «%1» está abierta en otro programa. Ciérrelo e inténtelo de nuevo.")
                          .arg(databasePath));
    QFile::remove(previousPath);
    const QByteArray from = QFile::encodeName(databasePath);
    const QByteArray to = QFile::encodeName(previousPath);
    if (::link(from.constData(), to.constData()) != 0 && !QFile::copy(databasePath, previousPath))
        throw failure(tr("No se puede escribir el archivo «%1»: %2").arg(previousPath, QString::fromLocal8Bit(strerror(errno))));
    takePermissionsOf(stagedPath, databasePath);
    try {
        renameOver(stagedPath, databasePath);
    } catch (...) {
        QFile::remove(previousPath);
        throw;
    }
    QFile::remove(databasePath + QStringLiteral("-shm"));
    QFile::remove(databasePath + QStringLiteral("-journal"));
}

void restorePreviousDatabase(const QString &previousPath, const QString &databasePath)
{
    renameOver(previousPath, databasePath);
}

void discardPreviousDatabase(const QString &previousPath)
{
    QFile::remove(previousPath);
}

} // namespace parvela::db
