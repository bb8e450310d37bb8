/*
 * Tracks long-running statements with watches that nest per thread: each new watch takes over its
 * connection's SQLite progress handler, and its destructor gives the handler back to the watch it
 * interrupted. Time spent waiting for the person's answer is subtracted from the clock, so only
 * the statement's own running time counts toward the next question.
 */
#include "platform/db/StatementWatch.h"

#include "platform/db/Database.h"
#include "platform/text/Translate.h"

#include <sqlite3.h>

#include <algorithm>

namespace parvela::db {

namespace {

LongStatementWatch &configuredWatch()
{
    static LongStatementWatch watch;
    return watch;
}

// Head of this thread's chain of live watches, linked through m_outer; isAsking walks this chain.
thread_local StatementWatch *innermost = nullptr;

// SQLite's virtual machine steps between two looks at the clock: a few milliseconds of work.
constexpr int stepsBetweenLooks = 20000;

// MariaDB's code for a statement stopped at max_statement_time.
constexpr int statementTimeoutCode = 1969;

DbError stoppedByPerson()
{
    return DbError(DbErrorKind::Other, text::translate(QStringLiteral("La consulta se ha detenido a petición del usuario.")));
}

} // namespace

void setLongStatementWatch(LongStatementWatch watch)
{
    configuredWatch() = std::move(watch);
}

StatementWatch::StatementWatch(Database &database)
    : m_database(database), m_sqlite(database.sqliteHandle()), m_outer(innermost)
{
    m_clock.start();
    // The first question comes afterMs after start; with afterMs zero, install sets no handler.
    m_nextAskMs = configuredWatch().afterMs;
    innermost = this;
    install();
}

StatementWatch::~StatementWatch()
{
    innermost = m_outer;
    // SQLite keeps one handler per connection, so it is cleared here before the outer watch puts
    // its own back.
    if (m_sqlite)
        sqlite3_progress_handler(m_sqlite, 0, nullptr, nullptr);
    if (m_outer)
        m_outer->install();
}

void StatementWatch::install()
{
    if (m_sqlite && m_nextAskMs > 0)
        sqlite3_progress_handler(m_sqlite, stepsBetweenLooks, &StatementWatch::progress, this);
}

int StatementWatch::progress(void *self)
{
    auto *watch = static_cast<StatementWatch *>(self);
    // While a question is open the handler returns 0 at once, so the statement keeps waiting
    // instead of asking again.
    if (watch->m_asking || watch->m_clock.elapsed() - watch->m_personMs < watch->m_nextAskMs)
        return 0;
    // A nonzero return makes SQLite interrupt the statement.
    return watch->askedToStop() ? 1 : 0;
}

bool StatementWatch::askedToStop()
{
    const LongStatementWatch &watch = configuredWatch();
    if (!watch.askToStop)
        return false;
    const qint64 asked = m_clock.elapsed();
    m_asking = true;
    const bool stop = watch.askToStop(asked - m_personMs);
    m_asking = false;
    m_personMs += m_clock.elapsed() - asked;
    // With afterMs 5000, a question at 5000 that waits 3000 for an answer gives m_personMs 3000
    // and m_nextAskMs 10000, so the next question comes at clock 13000.
    m_nextAskMs = m_clock.elapsed() - m_personMs + watch.afterMs;
    m_stopped = stop;
    return stop;
}

bool StatementWatch::isAsking(const Database &database)
{
    for (const StatementWatch *watch = innermost; watch; watch = watch->m_outer)
        if (watch->m_asking && &watch->m_database == &database)
            return true;
    return false;
}

void StatementWatch::boundServerTime(qint64 ms) const
{
    // Zero would mean no bound at all.
    const double seconds = ms > 0 ? std::max(double(ms) / 1000.0, 0.001) : 0.0;
    // The bound is in seconds with three decimals: 1500 ms gives "1.500".
    m_database.execute(QStringLiteral("SET SESSION max_statement_time = %1").arg(seconds, 0, 'f', 3));
}

void StatementWatch::run(const std::function<void()> &work)
{
    const bool bounded = m_database.engine() == Engine::MariaDb && configuredWatch().afterMs > 0;
    for (;;) {
        try {
            // After a "No", the bound grows: with afterMs 5000, a 5 s timeout is followed by a run
            // bounded near 10 s.
            if (bounded)
                boundServerTime(m_nextAskMs);
            work();
            if (bounded)
                boundServerTime(0);
            return;
        } catch (const DbError &error) {
            // Cleared before rethrowing, so later statements in the session run unbounded.
            if (bounded)
                boundServerTime(0);
            // Set when the SQLite handler interrupted the statement.
            if (m_stopped)
                throw stoppedByPerson();
            if (!bounded || error.nativeCode().toInt() != statementTimeoutCode)
                throw;
            if (askedToStop())
                throw stoppedByPerson();
        }
    }
}

} // namespace parvela::db
