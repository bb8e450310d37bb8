#pragma once

#include "platform/db/RowSource.h"

struct st_mysql;

namespace parvela::db {

class Database;

// Reads a statement through the MariaDB client library on the connection's own handle: the
// result is taken whole (the connection is free again at once) and its rows are read as the text
// the server sent, without boxing. Values are bound: they and the statement reach the server as
// parameters of user variables, and the statement runs as a server-side prepared statement.
// Streamed, the rows are read as the server sends them instead, and the connection stays busy
// until the last one is read.
std::unique_ptr<RowSource> startMariaDbRowSource(Database &database, SchemaCatalog *catalog, const QString &sql,
                                                 const QVariantList &params, bool streamed = false);

} // namespace parvela::db
