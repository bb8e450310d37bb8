#pragma once

#include "platform/db/RowSource.h"

struct st_mysql;

namespace parvela::db {

// Reads a statement without parameters through the MariaDB client library on the connection's
// own handle: the result is taken whole (the connection is free again at once) and its rows are
// read as the text the server sent, without boxing.
std::unique_ptr<RowSource> startMariaDbRowSource(st_mysql *handle, SchemaCatalog *catalog, const QString &sql);

} // namespace parvela::db
