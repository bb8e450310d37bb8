#include "platform/db/DatabaseChangeMark.h"

#include "platform/db/Database.h"

#include <sqlite3.h>

namespace parvela::db {

namespace {

// PRAGMA data_version on the main database: it starts a read of the file, so the file's own
// version counts the other connections' commits from here on.
std::optional<qint64> othersVersion(sqlite3 *handle)
{
    sqlite3_stmt *statement = nullptr;
    if (sqlite3_prepare_v2(handle, "PRAGMA main.data_version", -1, &statement, nullptr) != SQLITE_OK) {
        sqlite3_finalize(statement);
        return std::nullopt;
    }
    std::optional<qint64> version;
    if (sqlite3_step(statement) == SQLITE_ROW)
        version = sqlite3_column_int64(statement, 0);
    sqlite3_finalize(statement);
    return version;
}

} // namespace

std::optional<DatabaseChangeMark> databaseChangeMark(const Database &db)
{
    sqlite3 *handle = db.isOpen() ? db.sqliteHandle() : nullptr;
    if (!handle || sqlite3_get_autocommit(handle) == 0)
        return std::nullopt;
    const std::optional<qint64> others = othersVersion(handle);
    unsigned int own = 0;
    if (!others || sqlite3_file_control(handle, "main", SQLITE_FCNTL_DATA_VERSION, &own) != SQLITE_OK)
        return std::nullopt;
    return DatabaseChangeMark{db.connectionSerial(), *others, own};
}

} // namespace parvela::db
