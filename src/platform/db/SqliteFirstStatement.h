#pragma once

#include "platform/db/FirstStatement.h"

struct sqlite3;

namespace parvela::db {

// The first statement of the text as SQLite reads it. The statements are prepared on the
// connection to be read, never run, so the connection's authorizer is asked about them. When the
// first statement cannot be prepared, or the text holds none, the text is given back whole and
// nothing is said to follow.
FirstStatement sqliteFirstStatement(sqlite3 *handle, const QString &statements);

} // namespace parvela::db
