#include "platform/db/StatementPulse.h"

#include "platform/db/Database.h"

#include <sqlite3.h>

namespace parvela::db {

namespace {

// SQLite's virtual machine steps between two looks at the clock: well under a millisecond of work.
constexpr int StepsBetweenLooks = 2000;

} // namespace

StatementPulse::StatementPulse(Database &database, int intervalMs, std::function<void()> pulse)
    : m_sqlite(database.sqliteHandle()), m_intervalMs(intervalMs), m_pulse(std::move(pulse))
{
    m_sinceLast.start();
    if (m_sqlite)
        sqlite3_progress_handler(m_sqlite, StepsBetweenLooks, &StatementPulse::progress, this);
}

StatementPulse::~StatementPulse()
{
    if (m_sqlite)
        sqlite3_progress_handler(m_sqlite, 0, nullptr, nullptr);
}

int StatementPulse::progress(void *self)
{
    auto *pulse = static_cast<StatementPulse *>(self);
    if (pulse->m_sinceLast.elapsed() >= pulse->m_intervalMs) {
        pulse->m_pulse();
        pulse->m_sinceLast.restart();
    }
    return 0;
}

} // namespace parvela::db
