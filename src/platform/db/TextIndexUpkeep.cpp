#include "platform/db/TextIndexUpkeep.h"

#include "platform/db/Database.h"
#include "platform/db/SqliteGiveWay.h"
#include "platform/system/LogCategories.h"

#include <sqlite3.h>

#include <QElapsedTimer>
#include <algorithm>
#include <optional>

namespace parvela::db {

namespace {

// How long one transaction aims to take, and the bounds of its size.
constexpr qint64 StepMicroseconds = 10000;
constexpr int FewestRows = 16;
constexpr int MostRows = 20000;
constexpr int FewestPages = 8;
constexpr int MostPages = 4000;
// A pause after a step is never shorter than this, so that a waiting writer gets its turn.
constexpr qint64 ShortestPauseMicroseconds = 5000;
// How long to wait before trying again when another connection held the database too long, and
// after giving way to a write of the program, which may go on with a few more statements.
constexpr auto BusyRetry = std::chrono::seconds(1);
constexpr auto GiveWayPause = std::chrono::milliseconds(100);
// The size of the write-ahead log, in pages, from which the upkeep copies it into the file: well
// below the size at which a save's commit copies it (SQLite's 1000), above what a few steps write.
constexpr int WriteBackFrames = 400;
// How often the file is looked at for changes once there was nothing to merge.
constexpr auto ChangeCheckInterval = std::chrono::seconds(1);

// The size (rows or pages) that makes the next step of its kind take about StepMicroseconds, from
// what this one took.
int nextSize(int size, qint64 tookMicroseconds, int fewest, int most)
{
    const double scale = double(StepMicroseconds) / double(std::max<qint64>(tookMicroseconds, 1));
    return std::clamp(int(size * std::clamp(scale, 0.5, 2.0)), fewest, most);
}

} // namespace

// The upkeep's own connection to the file, giving way to the program's writes.
class UpkeepConnection {
public:
    explicit UpkeepConnection(const ConnectionSpec &spec) : m_spec(spec) { open(); }
    ~UpkeepConnection() { close(); }

    Database &database() { return *m_database; }
    bool brokeOff() const { return m_givesWay->brokeOff(); }
    // A new connection in place of this one; closing it rolls back a transaction left open.
    void renew()
    {
        close();
        open();
    }
    // Once the write-ahead log has grown past WriteBackFrames, copies it into the file and waits
    // for the disk, outside any transaction, as far as readers let it: a save on another
    // connection then neither waits for the disk on the upkeep's behalf nor finds the log grown
    // to where its own commit copies it. Not after every step: the first commit after the log
    // has been copied whole starts it over and waits for the disk while it holds the file.
    void writeBackWhenGrown()
    {
        if (m_logFrames < WriteBackFrames)
            return;
        m_logFrames = 0;
        m_database->run(QStringLiteral("PRAGMA wal_checkpoint(PASSIVE)"));
    }
    // A number that changes whenever another connection has committed a change to the file.
    qint64 changes() const { return m_database->scalar(QStringLiteral("PRAGMA data_version")).toLongLong(); }

private:
    // After each commit of this connection: the frames in the log (in place of SQLite's own
    // copying back, which this hook turns off for this connection).
    static int afterCommit(void *connection, sqlite3 *, const char *, int frames)
    {
        static_cast<UpkeepConnection *>(connection)->m_logFrames = frames;
        return SQLITE_OK;
    }

    void open()
    {
        m_database = Database::open(m_spec);
        m_logFrames = 0;
        sqlite3_wal_hook(m_database->sqliteHandle(), &UpkeepConnection::afterCommit, this);
        m_givesWay.emplace(*m_database);
        // A step's commit does not wait for the disk while it holds the file: a step lost to a
        // power cut is one transaction (a fill step goes with its fill point), done again later.
        m_database->execute(QStringLiteral("PRAGMA synchronous = NORMAL"));
    }
    void close()
    {
        m_givesWay.reset();  // no longer listed once the connection closes
        m_database.reset();
    }

    ConnectionSpec m_spec;
    std::unique_ptr<Database> m_database;
    std::optional<GivesWayToWriters> m_givesWay;
    int m_logFrames = 0;
};

namespace {

// What follows a step that failed: the wait before the next one, or nothing when the failure ends
// the work. A connection whose step a write broke off may be left inside its transaction: a new
// one takes over.
std::optional<std::chrono::microseconds> afterFailure(UpkeepConnection &connection, const DbError &error)
{
    if (connection.brokeOff()) {
        connection.renew();
        return GiveWayPause;
    }
    if (error.kind() == DbErrorKind::Busy)
        return BusyRetry;
    return std::nullopt;
}

// The pause after a step that took that long.
std::chrono::microseconds pauseAfter(qint64 tookMicroseconds)
{
    return std::chrono::microseconds(std::max(tookMicroseconds, ShortestPauseMicroseconds));
}

} // namespace

TextIndexUpkeep::TextIndexUpkeep(const ConnectionSpec &spec, TextIndexSource source, Report report)
    : m_spec(spec), m_source(std::move(source)), m_report(std::move(report))
{
    m_thread = std::thread([this] { run(); });
}

TextIndexUpkeep::~TextIndexUpkeep()
{
    stop();
}

void TextIndexUpkeep::stop()
{
    {
        std::lock_guard lock(m_mutex);
        m_stop = true;
    }
    m_wake.notify_all();
    if (m_thread.joinable())
        m_thread.join();
}

bool TextIndexUpkeep::pause(std::chrono::microseconds length)
{
    std::unique_lock lock(m_mutex);
    return !m_wake.wait_for(lock, length, [this] { return m_stop; });
}

void TextIndexUpkeep::run()
{
    try {
        UpkeepConnection connection(m_spec);
        if (textIndexState(connection.database(), m_source.index) == TextIndexState::Filling && !fill(connection))
            return;
        keepMerged(connection);
    } catch (const std::exception &error) {
        // Nothing may leave the worker's thread; the next start takes the work up again.
        qCWarning(log::database) << "The upkeep of the text index" << m_source.index << "stopped:" << error.what();
        if (m_filling)
            m_report({}, true);
    }
}

bool TextIndexUpkeep::fill(UpkeepConnection &connection)
{
    m_filling = true;
    TextIndexProgress progress = textIndexProgress(connection.database(), m_source);
    int rows = 256;
    int pages = 64;
    bool merged = false;
    while (pause(std::chrono::microseconds(0))) {
        QElapsedTimer took;
        took.start();
        TextIndexStep step;
        try {
            // Every other step at most merges: the program's saves add pieces while it runs.
            step = advanceTextIndex(connection.database(), m_source, rows, pages, !merged);
        } catch (const DbError &error) {
            const std::optional<std::chrono::microseconds> wait = afterFailure(connection, error);
            if (!wait)
                throw;
            // The next step does the other kind of work, so that writes breaking off steps of one
            // kind do not hold the other back.
            merged = !merged;
            if (!pause(*wait))
                return false;
            continue;
        }
        merged = step.merged;
        const qint64 micro = took.nsecsElapsed() / 1000;
        connection.writeBackWhenGrown();
        if (step.merged)
            pages = nextSize(pages, micro, FewestPages, MostPages);
        else
            rows = nextSize(rows, micro, FewestRows, MostRows);
        const bool ended = step.state != TextIndexState::Filling;
        progress.done = ended ? progress.total : std::min(progress.done + step.rows, progress.total);
        if (ended)
            m_filling = false;
        m_report(progress, ended);
        if (ended)
            return true;
        if (!pause(pauseAfter(micro)))
            return false;
    }
    return false;
}

void TextIndexUpkeep::keepMerged(UpkeepConnection &connection)
{
    int pages = 64;
    // The file's changes as they were when a merge last found nothing to do.
    std::optional<qint64> mergedUpTo;
    while (pause(std::chrono::microseconds(0))) {
        if (mergedUpTo && connection.changes() == *mergedUpTo) {
            if (!pause(ChangeCheckInterval))
                return;
            continue;
        }
        const qint64 changes = connection.changes();
        QElapsedTimer took;
        took.start();
        bool merged = false;
        try {
            merged = mergeTextIndex(connection.database(), m_source.index, pages);
        } catch (const DbError &error) {
            const std::optional<std::chrono::microseconds> wait = afterFailure(connection, error);
            if (!wait)
                throw;
            // A new connection counts the file's changes from its own start.
            mergedUpTo.reset();
            if (!pause(*wait))
                return;
            continue;
        }
        if (!merged) {
            mergedUpTo = changes;
            continue;
        }
        const qint64 micro = took.nsecsElapsed() / 1000;
        connection.writeBackWhenGrown();
        pages = nextSize(pages, micro, FewestPages, MostPages);
        if (!pause(pauseAfter(micro)))
            return;
    }
}

} // namespace parvela::db
