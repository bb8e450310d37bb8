#pragma once

#include <QElapsedTimer>
#include <functional>

struct sqlite3;

namespace parvela::db {

class Database;

// While it lives, a statement running on a SQLite connection calls the pulse every so often (from
// inside the statement, on the connection's thread), so that long work such as building an index
// can keep the windows answering and show how it goes. The pulse must not use the connection.
// On MariaDB the server holds the call and nothing is called.
class StatementPulse {
public:
    StatementPulse(Database &database, int intervalMs, std::function<void()> pulse);
    ~StatementPulse();
    StatementPulse(const StatementPulse &) = delete;
    StatementPulse &operator=(const StatementPulse &) = delete;

private:
    static int progress(void *self);

    sqlite3 *m_sqlite;
    int m_intervalMs;
    std::function<void()> m_pulse;
    QElapsedTimer m_sinceLast;
};

} // namespace parvela::db
