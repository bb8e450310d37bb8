#pragma once

#include <QChar>
#include <QString>

struct sqlite3;

namespace parvela::db {

// Registers on a SQLite connection the Access functions that stored SQL and generated search
// conditions use: LEN, IIF, STR, FORMAT, and a LIKE that folds case over all of Unicode.
// Returns false when SQLite refused a registration.
bool registerAccessFunctions(sqlite3 *handle);

// The LIKE of the registered function, exposed for tests and for in-memory filtering:
// '%' any run, '_' one character, an optional escape character; case folded.
bool accessLike(const QString &pattern, const QString &text, QChar escape = QChar());

} // namespace parvela::db
