#pragma once

#include "platform/db/ConnectionSpec.h"
#include "platform/db/DbError.h"
#include "platform/db/Dialect.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QVariant>
#include <memory>
#include <optional>

struct sqlite3;
struct st_mysql;

namespace parvela::db {

class LockedFileWait;

// One open connection to the company database (or another database file), on SQLite or MariaDB.
// Every statement with values from outside binds them as positional parameters ("?"); dates are
// bound as canonical text. Errors are thrown as DbError, classified.
class Database {
public:
    // Opens the connection the spec describes. A SQLite file must exist and be a database.
    static std::unique_ptr<Database> open(const ConnectionSpec &spec);
    ~Database();

    Database(const Database &) = delete;
    Database &operator=(const Database &) = delete;

    const ConnectionSpec &spec() const { return m_spec; }
    const Dialect &dialect() const { return m_dialect; }
    Engine engine() const { return m_dialect.engine(); }
    // The [Server] Type text the connection was opened with ("MSACCESS", "MYSQL", ...).
    QString databaseType() const { return m_spec.databaseType; }
    QSqlDatabase connection() const;
    QString connectionName() const { return m_name; }
    // A number no other connection of this process had: a new one each time the connection opens.
    quint64 connectionSerial() const { return m_connectionSerial; }
    // The SQLite handle of the connection, or null on another engine.
    sqlite3 *sqliteHandle() const;
    // The MariaDB client handle (MYSQL*) of the connection, or null on another engine.
    st_mysql *mariaDbHandle() const;

    // Prepares a statement; the query is forward-only unless scrollable is set.
    QSqlQuery prepare(const QString &sql, bool scrollable = false) const;
    // Prepares, binds the values in order and executes; the query is positioned before its first row.
    QSqlQuery run(const QString &sql, const QVariantList &params = {}) const;
    // Binds the values in order to a statement made by prepare(), executes it and returns the
    // number of rows it touched: for a statement run many times.
    int executePrepared(QSqlQuery &query, const QVariantList &params) const;
    // Executes a statement and returns the number of rows it touched.
    int execute(const QString &sql, const QVariantList &params = {}) const;
    // The first column of the first row, or an invalid QVariant when there is no row.
    QVariant scalar(const QString &sql, const QVariantList &params = {}) const;
    // Runs every statement of a script in order (see splitStatements).
    void executeScript(const QString &script) const;

    // Names of the tables, as the catalogue gives them.
    QStringList tables() const;
    bool hasTable(const QString &name) const;
    bool hasColumn(const QString &table, const QString &column) const;

    void beginTransaction();
    void commit();
    void rollback() noexcept;
    bool inTransaction() const { return m_inTransaction; }

    void close();
    // Opens the closed connection again, on the same file or server, as open() does.
    void reopen();
    bool isOpen() const;

    // MariaDB: a statement found the server gone or silent (DbErrorKind::ConnectionLost); the
    // connection is opened again, with its session settings, before the next statement. Code that
    // works on mariaDbHandle() itself passes its errors through here (the error to report: a lost
    // connection says so in the user's language) and asks for the connection first.
    // While the loss stands, every statement of the person's action that found it fails at once
    // with the same error, so that the action waits for the server once and tells the loss once;
    // the person's next action tries the server again.
    DbError noteError(const DbError &error) const;
    void reconnectIfLost() const;

private:
    Database(const ConnectionSpec &spec, QString name);
    void openSqlite();
    void openMariaDb();
    void connectSqlite();
    void connectMariaDb();
    void bindAll(QSqlQuery &query, const QVariantList &params) const;
    // The error of a statement; a connection to the server that was lost is marked for reopening.
    DbError failure(const QSqlError &error, const QString &context = {}) const;
    // The one error that tells of the loss, as long as it stands.
    DbError rememberLoss(const DbError &error) const;
    // A list of names read by a catalogue statement (first column of each row).
    QStringList names(const QString &sql, const QVariantList &params = {}) const;

    ConnectionSpec m_spec;
    Dialect m_dialect;
    QString m_name;
    quint64 m_connectionSerial = 0;
    mutable bool m_inTransaction = false;
    mutable bool m_lost = false;
    mutable QString m_lostMessage;
    mutable std::optional<quint64> m_lostInAction;
    std::unique_ptr<LockedFileWait> m_lockedFileWait;  // SQLite: how a locked file is waited for
};

// The values of the row the query stands on, as the driver gives them.
QVariantList rowValues(const QSqlQuery &query, int fieldCount);

} // namespace parvela::db
