/*
 * Measures how long the event loop goes without running a one-millisecond timer. Each tick's
 * handler records the gap since the previous tick, keeps the largest gap and restarts the gap
 * clock. Timing starts in the constructor. stop() fixes the watched duration the first time it
 * runs, and watchedMs() reads the running clock until then. idleLoopMs runs the same watch over a
 * nested event loop that has nothing else to do.
 */
#include "support/StallWatch.h"

#include "support/EventTrace.h"

#include <QEventLoop>
#include <algorithm>
#include <cstdio>

namespace parvela::bench {

StallWatch::StallWatch()
{
    m_ticks.setInterval(1);
    QObject::connect(&m_ticks, &QTimer::timeout, [this] {
        const double gap = double(m_sinceTick.nsecsElapsed()) / 1e6;
        traceStall(gap);
        m_longestMs = std::max(m_longestMs, gap);
        // Restarting only after the gap is recorded makes each gap run from one tick to the next.
        m_sinceTick.restart();
    });
    m_sinceTick.start();
    m_sinceStart.start();
    m_ticks.start();
}

void StallWatch::stop()
{
    m_ticks.stop();
    // Only the first stop() records the duration, so a later call does not lengthen it.
    if (m_watchedMs < 0)
        m_watchedMs = double(m_sinceStart.nsecsElapsed()) / 1e6;
}

double StallWatch::watchedMs() const
{
    return m_watchedMs >= 0 ? m_watchedMs : double(m_sinceStart.nsecsElapsed()) / 1e6;
}

double StallWatch::idleLoopMs(int milliseconds)
{
    StallWatch watch;
    QEventLoop loop;
    QTimer::singleShot(milliseconds, &loop, &QEventLoop::quit);
    // exec() blocks until the single-shot quit; the watch's ticks run inside this nested loop.
    loop.exec();
    watch.stop();
    return watch.longestMs();
}

void printIdleStall(double idleMs)
{
    std::printf("  %-62s %7.1f\n", "  (the same watch on an idle event loop, this run, ms)", idleMs);
}

} // namespace parvela::bench
