#include "platform/db/SqliteGiveWay.h"

#include "platform/db/Database.h"

#include <sqlite3.h>

#include <algorithm>
#include <QDateTime>
#include <cstdio>
#include <mutex>
#include <string>
#include <vector>

namespace parvela::db {

namespace {

// A connection that gives way, the file it works on, whether its work may be broken off now, and
// whether its latest breakable work was.
struct Listed {
    sqlite3 *handle;
    std::string file;
    bool breakable = false;
    bool brokenOff = false;
};

// The listed connections of the process. The lock is held while one is interrupted, so that it
// cannot stop being breakable (nor close) meanwhile.
std::mutex g_listMutex;
std::vector<Listed> g_listed;

std::string fileOf(sqlite3 *handle)
{
    const char *name = sqlite3_db_filename(handle, "main");
    return name ? std::string(name) : std::string();
}

Listed *listedFor(sqlite3 *handle)
{
    for (Listed &listed : g_listed) {
        if (listed.handle == handle)
            return &listed;
    }
    return nullptr;
}

// Breaks off the breakable work of the other connections on the file.
void breakOffWorkOn(const std::string &file, sqlite3 *waiting)
{
    const std::lock_guard lock(g_listMutex);
    for (Listed &listed : g_listed) {
        if (listed.breakable && listed.handle != waiting && listed.file == file) {
            sqlite3_interrupt(listed.handle);
            listed.brokenOff = true;
        }
    }
}

// Short waits while the file is likely to be freed at once, longer ones afterwards.
constexpr int QuickTries = 100;
constexpr int QuickWaitMilliseconds = 1;
constexpr int SlowWaitMilliseconds = 10;

} // namespace

GivesWayToWriters::GivesWayToWriters(const Database &database) : m_handle(database.sqliteHandle())
{
    if (!m_handle)
        return;
    const std::string file = fileOf(m_handle);
    // A database in memory shares no file with another connection.
    if (file.empty()) {
        m_handle = nullptr;
        return;
    }
    const std::lock_guard lock(g_listMutex);
    g_listed.push_back({m_handle, file});
}

GivesWayToWriters::~GivesWayToWriters()
{
    if (!m_handle)
        return;
    const std::lock_guard lock(g_listMutex);
    g_listed.erase(std::remove_if(g_listed.begin(), g_listed.end(),
                                  [this](const Listed &listed) { return listed.handle == m_handle; }),
                   g_listed.end());
}

bool GivesWayToWriters::brokeOff() const
{
    const std::lock_guard lock(g_listMutex);
    const Listed *listed = m_handle ? listedFor(m_handle) : nullptr;
    return listed && listed->brokenOff;
}

BreakableWork::BreakableWork(const Database &database) : m_handle(database.sqliteHandle())
{
    const std::lock_guard lock(g_listMutex);
    if (Listed *listed = listedFor(m_handle)) {
        listed->breakable = true;
        listed->brokenOff = false;
    }
}

BreakableWork::~BreakableWork()
{
    const std::lock_guard lock(g_listMutex);
    if (Listed *listed = listedFor(m_handle))
        listed->breakable = false;
}

void LockedFileWait::install(sqlite3 *handle, int timeoutMilliseconds)
{
    m_handle = handle;
    m_file = fileOf(handle);
    m_timeoutMilliseconds = timeoutMilliseconds;
    sqlite3_busy_handler(handle, &LockedFileWait::onBusy, this);
}

int LockedFileWait::onBusy(void *wait, int tries)
{
    auto *self = static_cast<LockedFileWait *>(wait);
    if (tries == 0)
        self->m_waiting.start();
    else if (self->m_waiting.elapsed() >= self->m_timeoutMilliseconds)
        return 0;
    if (qEnvironmentVariableIsSet("TMP_FILL_LOG") && tries % 5 == 0) fprintf(stderr, "BUSY %lld try=%d waited=%lld\n", (long long)(QDateTime::currentMSecsSinceEpoch()%100000), tries, (long long)self->m_waiting.elapsed());
    if (!self->m_file.empty())
        breakOffWorkOn(self->m_file, self->m_handle);
    sqlite3_sleep(tries < QuickTries ? QuickWaitMilliseconds : SlowWaitMilliseconds);
    return 1;
}

} // namespace parvela::db
