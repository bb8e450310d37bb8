#pragma once

#include "platform/db/RowSource.h"

struct st_mysql;

namespace parvela::db {

class Database;

// Reads a statement through the MariaDB client library on the connection's own handle: the
// result is taken whole (the connection is free again at once) and its rows are read as the text
// the server sent, without boxing. Values are bound: they and the statement reach the server as
// parameters of user variables, and the statement runs as a server-side prepared statement.
std::unique_ptr<RowSource> startMariaDbRowSource(Database &database, SchemaCatalog *catalog, const QString &sql,
                                                 const QVariantList &params);

} // namespace parvela::db
