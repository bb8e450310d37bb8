#pragma once

#include <QString>

namespace parvela::db {

// The engine a connection runs on. The Access files of the original layout are SQLite files here.
enum class Engine { Sqlite, MariaDb, Unsupported };

// What [Server] Type and [Server] ConnectionString of cfg.ini say, made concrete.
struct ConnectionSpec {
    QString databaseType;      // the text of [Server] Type, as given ("MSACCESS", "MYSQL", ...)
    Engine engine = Engine::Sqlite;
    QString filePath;          // SQLite: absolute path of the database file
    QString host;              // MariaDB
    int port = 3306;
    QString database;
    QString user;
    QString password;
    QString socket;
    // MariaDB: how long one read or write of a statement may wait for the server before the
    // connection counts as lost (a server that stopped answering never freezes the program).
    int serverWaitSeconds = 30;
    bool readOnly = false;     // SQLite: the file is only read (never created, its journal mode kept)
    // SQLite: the file must already hold a database; an empty file is refused, never made into an
    // empty database by opening it (the company database named by a connection string).
    bool existingDatabaseOnly = false;

    // Parses an OLE DB style connection string ("Key=Value;Key=Value", values optionally quoted).
    // A relative data source is resolved against baseDir without regard to case.
    static ConnectionSpec parse(const QString &databaseType, const QString &connectionString,
                                const QString &baseDir);

    // A spec for a SQLite file, as the maintenance operations and the tests open them.
    static ConnectionSpec sqliteFile(const QString &path);
};

// The value of one key of a "Key=Value;..." connection string, keys matched without regard to case;
// empty when absent.
QString connectionStringValue(const QString &connectionString, const QString &key);

} // namespace parvela::db
