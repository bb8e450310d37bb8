#include "platform/db/Database.h"

#include "platform/db/MariaDbTextResult.h"
#include "platform/db/SqlDates.h"
#include "platform/db/SqlScript.h"
#include "platform/db/SqliteGiveWay.h"
#include "platform/db/SqliteHardening.h"
#include "platform/db/StatementWatch.h"
#include "platform/db/SqliteFunctions.h"
#include "platform/text/Translate.h"
#include "platform/ui/PersonActions.h"

#include <sqlite3.h>
#include <fcntl.h>
#include <unistd.h>

#include <QAtomicInt>
#include <QFile>
#include <QFileInfo>
#include <QSqlDriver>
#include <QSqlRecord>

#include <algorithm>
#include <atomic>

namespace parvela::db {

namespace {

QString nextConnectionName()
{
    static QAtomicInt counter;
    return QStringLiteral("parvela-%1").arg(counter.fetchAndAddRelaxed(1));
}

quint64 nextConnectionSerial()
{
    static std::atomic<quint64> counter{0};
    return ++counter;
}

QString tr(const char *text)
{
    return text::translate(QString::fromUtf8(text));
}

bool folderWritable(const QString &folder)
{
    return ::faccessat(AT_FDCWD, QFile::encodeName(folder).constData(), W_OK, AT_EACCESS) == 0;
}

// How long a statement waits for a SQLite file another connection has locked.
constexpr int LockedFileTimeoutMilliseconds = 10000;

// A database works in its folder: its journal or its write-ahead files are made there.
DbError readOnlyFolder(const QString &path, const QString &folder, const QString &nativeCode = {})
{
    return DbError(DbErrorKind::OpenFailed,
                   tr("No se puede abrir la base de datos «%1» porque la carpeta «%2» es de solo lectura: la base de datos necesita crear en ella sus archivos de trabajo. Dé permiso de escritura en la carpeta.")
                       .arg(path, folder),
                   nativeCode);
}

} // namespace

Database::Database(const ConnectionSpec &spec, QString name)
    : m_spec(spec), m_dialect(spec.engine), m_name(std::move(name)), m_lockedFileWait(std::make_unique<LockedFileWait>())
{
}

std::unique_ptr<Database> Database::open(const ConnectionSpec &spec)
{
    if (spec.engine == Engine::Unsupported)
        throw DbError(DbErrorKind::NoDriver,
                      tr("No hay controlador para el tipo de base de datos «%1» en este sistema.")
                          .arg(spec.databaseType));
    std::unique_ptr<Database> database(new Database(spec, nextConnectionName()));
    if (spec.engine == Engine::Sqlite)
        database->openSqlite();
    else
        database->openMariaDb();
    return database;
}

Database::~Database()
{
    close();
    QSqlDatabase::removeDatabase(m_name);
}

void Database::openSqlite()
{
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_name);
    db.setDatabaseName(m_spec.filePath);
    QString options = QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(LockedFileTimeoutMilliseconds);
    if (m_spec.readOnly)
        options += QStringLiteral(";QSQLITE_OPEN_READONLY");
    db.setConnectOptions(options);
    connectSqlite();
    // Working files left beside the database (by a program that ended without closing it) let it
    // be read in a read-only folder, but nothing could be saved: said at once, as for a clean one.
    // (A connection opened again keeps working as far as the folder lets it.)
    const QString folder = QFileInfo(m_spec.filePath).absolutePath();
    if (!m_spec.readOnly && !folderWritable(folder)) {
        db.close();
        throw readOnlyFolder(m_spec.filePath, folder);
    }
}

void Database::connectSqlite()
{
    if (m_spec.filePath.isEmpty())
        throw DbError(DbErrorKind::OpenFailed, tr("La cadena de conexión no indica ningún archivo de base de datos."));
    const QFileInfo file(m_spec.filePath);
    if (!file.isFile())
        throw DbError(DbErrorKind::OpenFailed,
                      tr("No se encuentra el archivo de base de datos «%1».").arg(m_spec.filePath));
    if (m_spec.existingDatabaseOnly && file.size() == 0)
        throw DbError(DbErrorKind::OpenFailed,
                      tr("El archivo de base de datos «%1» está vacío: no contiene ninguna base de datos.").arg(m_spec.filePath));
    m_connectionSerial = nextConnectionSerial();
    QSqlDatabase db = connection();
    if (!db.open())
        throw DbError::fromSql(db.lastError(), tr("No se puede abrir la base de datos «%1»").arg(m_spec.filePath));
    hardenSqliteConnection(sqliteHandle());
    // The program's own background work on the file gives way at once.
    m_lockedFileWait->install(sqliteHandle(), LockedFileTimeoutMilliseconds);
    if (!registerAccessFunctions(sqliteHandle()))
        throw DbError(DbErrorKind::OpenFailed, tr("No se pueden registrar las funciones SQL en la conexión."));
    // Reading the catalogue makes SQLite look at the file: a file that is no database fails here.
    QSqlQuery probe(db);
    if (!probe.exec(QStringLiteral("SELECT count(*) FROM sqlite_master"))) {
        const QSqlError error = probe.lastError();
        probe = QSqlQuery();
        db.close();
        if (DbError::fromSql(error).kind() == DbErrorKind::Busy)
            throw DbError(DbErrorKind::Busy,
                          tr("La base de datos «%1» está bloqueada por otro programa.").arg(m_spec.filePath),
                          error.nativeErrorCode());
        // A database in write-ahead mode keeps two working files beside it, which a folder without
        // write permission does not let it make.
        const int primaryCode = error.nativeErrorCode().toInt() & 0xFF;
        const bool refusedToWrite = primaryCode == SQLITE_CANTOPEN || primaryCode == SQLITE_READONLY;
        if (refusedToWrite && !folderWritable(file.absolutePath()))
            throw readOnlyFolder(m_spec.filePath, file.absolutePath(), error.nativeErrorCode());
        throw DbError(DbErrorKind::OpenFailed,
                      tr("El archivo «%1» no es una base de datos válida: %2")
                          .arg(m_spec.filePath, error.databaseText()),
                      error.nativeErrorCode());
    }
    // Write-ahead logging lets readers and one writer work at once; a file opened only to be read
    // keeps its own journal mode.
    if (!m_spec.readOnly)
        probe.exec(QStringLiteral("PRAGMA journal_mode=WAL"));
}

void Database::openMariaDb()
{
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QMYSQL"), m_name);
    if (!db.isValid())
        throw DbError(DbErrorKind::NoDriver, tr("No está instalado el controlador de MariaDB (QMYSQL)."));
    db.setHostName(m_spec.host.isEmpty() ? QStringLiteral("127.0.0.1") : m_spec.host);
    db.setPort(m_spec.port);
    db.setDatabaseName(m_spec.database);
    db.setUserName(m_spec.user);
    db.setPassword(m_spec.password);
    QString options = QStringLiteral("CLIENT_FOUND_ROWS=1;MYSQL_OPT_CONNECT_TIMEOUT=30;MYSQL_OPT_READ_TIMEOUT=%1;"
                                     "MYSQL_OPT_WRITE_TIMEOUT=%1")
                          .arg(m_spec.serverWaitSeconds);
    if (!m_spec.socket.isEmpty())
        options += QStringLiteral(";UNIX_SOCKET=") + m_spec.socket;
    db.setConnectOptions(options);
    connectMariaDb();
}

void Database::connectMariaDb()
{
    m_connectionSerial = nextConnectionSerial();
    QSqlDatabase db = connection();
    if (!db.open())
        throw DbError::fromSql(db.lastError(), tr("No se puede conectar con el servidor de base de datos"));
    execute(QStringLiteral("SET NAMES utf8mb4 COLLATE utf8mb4_unicode_ci"));
    // Backslashes are ordinary characters in our texts; a value too long for its column is refused,
    // never cut.
    execute(QStringLiteral(
        "SET SESSION sql_mode = 'STRICT_ALL_TABLES,NO_BACKSLASH_ESCAPES,NO_ENGINE_SUBSTITUTION'"));
    // A row another program keeps locked is waited for as long as SQLite waits for its file lock,
    // and always less than a read may take; so is a table whose definition is to change while
    // another session's transaction uses it (the server would wait for it a year).
    const int lockWaitSeconds = std::max(1, m_spec.serverWaitSeconds / 3);
    execute(QStringLiteral("SET SESSION innodb_lock_wait_timeout = %1").arg(lockWaitSeconds));
    execute(QStringLiteral("SET SESSION lock_wait_timeout = %1").arg(lockWaitSeconds));
}

DbError Database::noteError(const DbError &error) const
{
    if (error.kind() != DbErrorKind::ConnectionLost)
        return error;
    return rememberLoss(error);
}

DbError Database::rememberLoss(const DbError &error) const
{
    m_inTransaction = false;
    m_lost = true;
    m_lostInAction = ui::currentPersonAction();
    if (!m_lostMessage.isEmpty())
        return DbError(DbErrorKind::ConnectionLost, m_lostMessage, error.nativeCode());
    const QString said = tr("El servidor de base de datos no responde o se ha perdido la conexión con él. Inténtelo de nuevo en unos momentos.");
    m_lostMessage = error.message().startsWith(said) ? error.message() : said + QStringLiteral("\n\n") + error.message();
    ui::tellOncePerAction(m_lostMessage);
    return DbError(DbErrorKind::ConnectionLost, m_lostMessage, error.nativeCode());
}

DbError Database::failure(const QSqlError &error, const QString &context) const
{
    return noteError(DbError::fromSql(error, context));
}

void Database::reconnectIfLost() const
{
    if (!m_lost)
        return;
    if (m_lostInAction && m_lostInAction == ui::currentPersonAction())
        throw DbError(DbErrorKind::ConnectionLost, m_lostMessage);
    QSqlDatabase db = connection();
    db.close();
    m_lost = false;
    try {
        const_cast<Database *>(this)->connectMariaDb();
    } catch (const DbError &error) {
        throw rememberLoss(error);
    }
    m_lostMessage.clear();
    m_lostInAction.reset();
}

void Database::reopen()
{
    close();
    if (m_dialect.isSqlite())
        connectSqlite();
    else
        connectMariaDb();
}

QSqlDatabase Database::connection() const
{
    return QSqlDatabase::database(m_name, false);
}

sqlite3 *Database::sqliteHandle() const
{
    if (m_dialect.engine() != Engine::Sqlite)
        return nullptr;
    const QVariant handle = connection().driver()->handle();
    if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3*") != 0)
        return nullptr;
    return *static_cast<sqlite3 *const *>(handle.constData());
}

st_mysql *Database::mariaDbHandle() const
{
    if (m_dialect.engine() != Engine::MariaDb)
        return nullptr;
    const QVariant handle = connection().driver()->handle();
    // The driver names the type by its structure or by its typedef, depending on the build.
    if (!handle.isValid()
        || (qstrcmp(handle.typeName(), "MYSQL*") != 0 && qstrcmp(handle.typeName(), "st_mysql*") != 0))
        return nullptr;
    return *static_cast<st_mysql *const *>(handle.constData());
}

QSqlQuery Database::prepare(const QString &sql, bool scrollable) const
{
    if (StatementWatch::isAsking(*this))
        throw DbError(DbErrorKind::Busy, tr("La base de datos está ocupada con una consulta larga que espera su respuesta."));
    reconnectIfLost();
    QSqlQuery query(connection());
    query.setForwardOnly(!scrollable);
    if (!query.prepare(sql))
        throw failure(query.lastError());
    return query;
}

void Database::bindAll(QSqlQuery &query, const QVariantList &params) const
{
    for (int i = 0; i < params.size(); ++i)
        query.bindValue(i, toBindValue(params[i]));
}

QSqlQuery Database::run(const QString &sql, const QVariantList &params) const
{
    QSqlQuery query = prepare(sql);
    if (m_dialect.isMariaDb() && returnsDateColumns(query))
        return runAsText(*this, sql, params);
    bindAll(query, params);
    if (!query.exec())
        throw failure(query.lastError());
    return query;
}

int Database::executePrepared(QSqlQuery &query, const QVariantList &params) const
{
    bindAll(query, params);
    if (!query.exec())
        throw failure(query.lastError());
    return query.numRowsAffected();
}

int Database::execute(const QString &sql, const QVariantList &params) const
{
    QSqlQuery query = run(sql, params);
    return query.numRowsAffected();
}

QVariant Database::scalar(const QString &sql, const QVariantList &params) const
{
    QSqlQuery query = run(sql, params);
    if (!query.next())
        return {};
    return query.value(0);
}

void Database::executeScript(const QString &script) const
{
    const QStringList statements = splitStatements(script);
    for (const QString &statement : statements) {
        reconnectIfLost();
        QSqlQuery query(connection());
        if (!query.exec(statement))
            throw failure(query.lastError());
    }
}

QVariantList rowValues(const QSqlQuery &query, int fieldCount)
{
    QVariantList row;
    row.reserve(fieldCount);
    for (int i = 0; i < fieldCount; ++i)
        row.append(query.value(i));
    return row;
}

QStringList Database::names(const QString &sql, const QVariantList &params) const
{
    QSqlQuery query = run(sql, params);
    QStringList result;
    while (query.next())
        result.append(query.value(0).toString());
    return result;
}

// On the server the catalogue is read by statements, so that a silent or lost server is told as
// such instead of looking like a database without tables.
QStringList Database::tables() const
{
    if (m_dialect.isMariaDb())
        return names(QStringLiteral("SELECT TABLE_NAME FROM information_schema.TABLES "
                                    "WHERE TABLE_SCHEMA = DATABASE() AND TABLE_TYPE = 'BASE TABLE'"));
    return connection().tables(QSql::Tables);
}

bool Database::hasTable(const QString &name) const
{
    return tables().contains(name, Qt::CaseInsensitive);
}

bool Database::hasColumn(const QString &table, const QString &column) const
{
    if (m_dialect.isMariaDb())
        return names(QStringLiteral("SELECT COLUMN_NAME FROM information_schema.COLUMNS "
                                    "WHERE TABLE_SCHEMA = DATABASE() AND TABLE_NAME = ?"),
                     {table})
            .contains(column, Qt::CaseInsensitive);
    const QSqlRecord record = connection().record(table);
    for (int i = 0; i < record.count(); ++i) {
        if (record.fieldName(i).compare(column, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

void Database::beginTransaction()
{
    if (m_inTransaction)
        throw DbError(DbErrorKind::Other, tr("Ya hay una transacción en curso."));
    if (m_dialect.isSqlite()) {
        // IMMEDIATE takes the write lock at once, so two writers wait for each other (busy timeout)
        // instead of failing when a read lock is upgraded.
        QSqlQuery query(connection());
        if (!query.exec(QStringLiteral("BEGIN IMMEDIATE")))
            throw DbError::fromSql(query.lastError());
    } else {
        reconnectIfLost();
        if (!connection().transaction())
            throw failure(connection().lastError());
    }
    m_inTransaction = true;
}

void Database::commit()
{
    if (!m_inTransaction)
        return;
    if (m_dialect.isSqlite()) {
        QSqlQuery query(connection());
        if (!query.exec(QStringLiteral("COMMIT")))
            throw DbError::fromSql(query.lastError());
    } else if (!connection().commit()) {
        throw failure(connection().lastError());
    }
    m_inTransaction = false;
}

void Database::rollback() noexcept
{
    if (!m_inTransaction)
        return;
    m_inTransaction = false;
    if (m_dialect.isSqlite()) {
        QSqlQuery query(connection());
        query.exec(QStringLiteral("ROLLBACK"));
    } else {
        connection().rollback();
    }
}

void Database::close()
{
    if (!QSqlDatabase::contains(m_name))
        return;
    rollback();
    QSqlDatabase db = connection();
    if (db.isOpen())
        db.close();
}

bool Database::isOpen() const
{
    return QSqlDatabase::contains(m_name) && connection().isOpen();
}

} // namespace parvela::db
