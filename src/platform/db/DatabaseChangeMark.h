#pragma once

#include <QtGlobal>
#include <optional>

namespace parvela::db {

class Database;

// Where a SQLite database stood for one connection when the mark was read. Two marks read on the
// same connection are equal only when nothing was committed to the database in between, by this
// connection or by another one (in this process or another), and the connection was not opened
// again; so whatever was read from the database under a mark still holds while the mark read
// again is equal.
struct DatabaseChangeMark {
    quint64 connection = 0;      // Database::connectionSerial()
    qint64 othersVersion = 0;    // PRAGMA data_version: moves with the commits of other connections
    unsigned int ownVersion = 0; // the file's data version: moves with this connection's commits too

    bool operator==(const DatabaseChangeMark &) const = default;
};

// The mark now. None on MariaDB, on a closed connection, and while the connection is inside a
// transaction (what it writes there moves no mark before the commit).
std::optional<DatabaseChangeMark> databaseChangeMark(const Database &db);

} // namespace parvela::db
