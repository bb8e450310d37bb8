/*
 * Checks the statement with ScriptStatementGuard before anything runs, so a refusal is thrown
 * before the watch starts; the work then gets the checked text.
 */
#include "platform/db/GuardedStatement.h"

#include "platform/db/ScriptStatementGuard.h"
#include "platform/db/StatementWatch.h"

namespace parvela::db {

void runGuarded(Database &database, const QString &statement,
                const std::function<void(Database &, const QString &statement)> &work)
{
    const ScriptStatementGuard guard(database);
    const QString single = guard.check(statement);
    StatementWatch watch(database);
    try {
        watch.run([&] { work(database, single); });
    } catch (const DbError &error) {
        // Any DbError from the work, a stop included, is rethrown as the guard explains it.
        throw guard.explain(error);
    }
}

} // namespace parvela::db
