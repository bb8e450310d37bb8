#include "platform/db/GuardedStatement.h"

#include "platform/db/ScriptStatementGuard.h"
#include "platform/db/StatementWatch.h"

namespace parvela::db {

void runGuarded(Database &database, const QString &statement, const std::function<void(Database &)> &work)
{
    const ScriptStatementGuard guard(database);
    guard.check(statement);
    StatementWatch watch(database);
    try {
        watch.run([&] { work(database); });
    } catch (const DbError &error) {
        throw guard.explain(error);
    }
}

} // namespace parvela::db
