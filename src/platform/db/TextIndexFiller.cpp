#include "platform/db/TextIndexFiller.h"

#include "platform/db/Database.h"
#include "platform/system/LogCategories.h"

#include <QElapsedTimer>
#include <algorithm>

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
// How long to wait before trying again when another connection held the database too long.
constexpr auto BusyRetry = std::chrono::seconds(1);

// The size (rows or pages) that makes the next step of its kind take about StepMicroseconds, from
// what this one took.
int nextSize(int size, qint64 tookMicroseconds, int fewest, int most)
{
    const double scale = double(StepMicroseconds) / double(std::max<qint64>(tookMicroseconds, 1));
    return std::clamp(int(size * std::clamp(scale, 0.5, 2.0)), fewest, most);
}

} // namespace

TextIndexFiller::TextIndexFiller(const ConnectionSpec &spec, TextIndexSource source, Report report)
    : m_spec(spec), m_source(std::move(source)), m_report(std::move(report))
{
    m_thread = std::thread([this] { run(); });
}

TextIndexFiller::~TextIndexFiller()
{
    stop();
}

void TextIndexFiller::stop()
{
    {
        std::lock_guard lock(m_mutex);
        m_stop = true;
    }
    m_wake.notify_all();
    if (m_thread.joinable())
        m_thread.join();
}

bool TextIndexFiller::pause(std::chrono::microseconds length)
{
    std::unique_lock lock(m_mutex);
    return !m_wake.wait_for(lock, length, [this] { return m_stop; });
}

void TextIndexFiller::run()
{
    try {
        work();
    } catch (const std::exception &error) {
        // Nothing may leave the worker's thread; the next start takes the work up again.
        qCWarning(log::database) << "The text index" << m_source.index << "was left unfinished:" << error.what();
        m_report({}, true);
    }
}

void TextIndexFiller::work()
{
    const auto connection = Database::open(m_spec);
    TextIndexProgress progress = textIndexProgress(*connection, m_source);
    int rows = 256;
    int pages = 64;
    bool merged = false;
    while (pause(std::chrono::microseconds(0))) {
        QElapsedTimer took;
        took.start();
        TextIndexStep step;
        try {
            // Every other step at most merges: the program's saves add pieces while it runs.
            step = advanceTextIndex(*connection, m_source, rows, pages, !merged);
        } catch (const DbError &error) {
            if (error.kind() != DbErrorKind::Busy)
                throw;
            if (!pause(BusyRetry))
                return;
            continue;
        }
        merged = step.merged;
        const qint64 micro = took.nsecsElapsed() / 1000;
        if (step.merged)
            pages = nextSize(pages, micro, FewestPages, MostPages);
        else
            rows = nextSize(rows, micro, FewestRows, MostRows);
        const bool ended = step.state != TextIndexState::Filling;
        progress.done = ended ? progress.total : std::min(progress.done + step.rows, progress.total);
        m_report(progress, ended);
        if (ended || !pause(std::chrono::microseconds(std::max(micro, ShortestPauseMicroseconds))))
            return;
    }
}

} // namespace parvela::db
