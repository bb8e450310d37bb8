#pragma once

struct sqlite3;

namespace parvela::db {

// Switches off, on a new SQLite connection, what no statement of the program needs and a hostile
// one could use to reach the process itself: registering a tokenizer by its address
// (fts3_tokenizer with two arguments) and loading extensions through SQL.
void hardenSqliteConnection(sqlite3 *handle);

} // namespace parvela::db
