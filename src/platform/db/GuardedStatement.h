#pragma once

#include <QString>
#include <functional>

namespace parvela::db {

class Database;

// The one way to run a statement that comes from the company's data (window scripts, report
// templates, look-ups of user fields): the work runs under ScriptStatementGuard, which refuses
// what would reach outside the company's data, and under StatementWatch, which lets the person
// stop a statement that does not end. The work runs the statement as it is handed over (the one
// statement of the text, see ScriptStatementGuard::check). Refusals and stops are thrown as DbError.
void runGuarded(Database &database, const QString &statement,
                const std::function<void(Database &, const QString &statement)> &work);

} // namespace parvela::db
