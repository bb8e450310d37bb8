/*
 * Helpers for database tests. One builds a table of consecutive integers with a single multi-row
 * INSERT. The other counts statements of other sessions that are running on a MariaDB server.
 */
#include "support/NumberTable.h"

#include <QStringList>

namespace parvela::testing {

void createNumberTable(db::Database &database, int count)
{
    database.execute(QStringLiteral("CREATE TABLE N (V INTEGER PRIMARY KEY)"));
    // Every value goes into one statement, so a count of 3 inserts "(1),(2),(3)" in a single round
    // trip.
    QStringList values;
    for (int i = 1; i <= count; ++i)
        values << QStringLiteral("(%1)").arg(i);
    database.execute(QStringLiteral("INSERT INTO N (V) VALUES ") + values.join(QLatin1Char(',')));
}

int otherSessionsRunning(db::Database &database, const QString &pattern)
{
    // CONNECTION_ID() leaves out this session, whose own query text would otherwise match the
    // pattern.
    return database.scalar(QStringLiteral("SELECT COUNT(*) FROM information_schema.PROCESSLIST WHERE ID <> CONNECTION_ID() AND INFO LIKE ?"),
                           {pattern}).toInt();
}

} // namespace parvela::testing
