#pragma once

#include "platform/db/Database.h"

#include <QString>

namespace parvela::testing {

// Creates a table N of the numbers 1..count, its key V: cross joins of it make statements that
// run as long as a test needs.
void createNumberTable(db::Database &database, int count);

// How many statements of other sessions on the MariaDB server have a text like the pattern (as
// LIKE reads it).
int otherSessionsRunning(db::Database &database, const QString &pattern);

} // namespace parvela::testing
