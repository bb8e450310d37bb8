#pragma once

#include "platform/db/DbError.h"

#include <QElapsedTimer>
#include <functional>

struct sqlite3;

namespace parvela::db {

class Database;

// How long a statement from the company's data runs before the person is asked whether to stop
// it, and how the question is put (true: stop). Set once by the program; no question when unset.
struct LongStatementWatch {
    qint64 afterMs = 0;
    std::function<bool(qint64 ranMs)> askToStop;
};
void setLongStatementWatch(LongStatementWatch watch);

// Watches the statements run on a connection while it lives, so that one that never ends can be
// stopped and the program goes on:
// - SQLite: a progress handler looks at the clock as the statement works and asks the question
//   when the time is up; "Sí" interrupts the statement. While the question waits inside the
//   statement, the connection takes no other statement (isAsking), as SQLite requires.
// - MariaDB: the server blocks the call, so the session's max_statement_time bounds each run;
//   when the server stops a statement at that bound, the question is asked, and "No" runs it
//   again (the stopped run changed nothing) with a bound of the time spent so far plus the delay,
//   so that a statement that does end gets through.
// A stopped statement is reported as a DbError that says the person stopped it.
class StatementWatch {
public:
    explicit StatementWatch(Database &database);
    ~StatementWatch();
    StatementWatch(const StatementWatch &) = delete;
    StatementWatch &operator=(const StatementWatch &) = delete;

    // Runs the work, again while the server stops it at the bound and the person lets it go on.
    void run(const std::function<void()> &work);

    // Whether a watch on this connection is asking the person from inside a running statement.
    static bool isAsking(const Database &database);

private:
    static int progress(void *watch);
    bool askedToStop();
    void boundServerTime(qint64 ms) const;
    void install();

    Database &m_database;
    sqlite3 *m_sqlite = nullptr;
    StatementWatch *m_outer = nullptr;  // the watch this one interrupts, put back when it goes
    QElapsedTimer m_clock;
    qint64 m_nextAskMs = 0;
    qint64 m_personMs = 0;
    bool m_asking = false;
    bool m_stopped = false;
};

} // namespace parvela::db
