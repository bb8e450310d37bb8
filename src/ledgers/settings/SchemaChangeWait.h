#pragma once

#include <QString>

namespace parvela::db {
class Database;
}

namespace userfields {

// Runs a change of a table's definition on a MariaDB server while the window keeps answering: the
// server makes it wait while another session's transaction uses the table (up to the connection's
// lock wait), so it runs over a connection of its own, and after a moment a progress window says
// what is awaited and offers to stop waiting (the server is told to stop the statement). A refusal
// of the server is thrown as parvela::db::DbError; a stop, with the table unchanged, as
// FieldRefused. A change that was done before the stop reached the server counts as done.
void runSchemaChange(parvela::db::Database &database, const QString &table, const QString &sql);

} // namespace userfields
