/*
 * Turns off, on one connection, registering FTS3 tokenizers from SQL and loading extensions
 * through SQL; a null handle is ignored.
 */
#include "platform/db/SqliteHardening.h"

#include <sqlite3.h>

namespace parvela::db {

void hardenSqliteConnection(sqlite3 *handle)
{
    if (!handle)
        return;
    sqlite3_db_config(handle, SQLITE_DBCONFIG_ENABLE_FTS3_TOKENIZER, 0, nullptr);
    sqlite3_db_config(handle, SQLITE_DBCONFIG_ENABLE_LOAD_EXTENSION, 0, nullptr);
}

} // namespace parvela::db
