/*
 * Times each event the application delivers and prints those longer than a threshold read once
 * from PARVELA_TRACE_MS. It also prints long stalls reported by the probe. Only the outermost
 * notify is timed: m_depth counts nested deliveries, so an event sent while another is handled
 * counts within the outer one and is not printed twice. Every line uses one clock, started when
 * the application is built, so lines from events and stalls can be lined up.
 */
#include "support/EventTrace.h"

#include <QElapsedTimer>
#include <chrono>
#include <ctime>
#include <cstdio>
#include <cstdlib>

namespace parvela::bench {

namespace {

// The threshold in nanoseconds, or -1 when tracing is off.
qint64 thresholdNs()
{
    static const qint64 threshold = [] {
        // Read once on first use. An unset or empty variable gives -1 and turns tracing off; "5"
        // gives 5000000 ns.
        const char *ms = std::getenv("PARVELA_TRACE_MS");
        return ms && *ms ? qint64(std::atof(ms) * 1e6) : qint64(-1);
    }();
    return threshold;
}

// The CPU time this thread has used, in nanoseconds.
qint64 threadCpuNs()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return qint64(now.tv_sec) * 1000000000 + now.tv_nsec;
}

QElapsedTimer &sinceStart()
{
    static QElapsedTimer clock;
    if (!clock.isValid())
        clock.start();
    return clock;
}

} // namespace

TracedApplication::TracedApplication(int &argc, char **argv) : QApplication(argc, argv)
{
    // Starts the shared clock here, so every printed time counts from the application's
    // construction.
    sinceStart();
}

bool TracedApplication::notify(QObject *receiver, QEvent *event)
{
    // The untimed path still counts depth, so an event sent while a timed one runs is not timed on
    // its own.
    if (thresholdNs() < 0 || m_depth > 0) {
        ++m_depth;
        const bool handled = QApplication::notify(receiver, event);
        --m_depth;
        return handled;
    }
    // Read before the event: handling it may delete the receiver.
    QByteArray receiverName = QByteArray(receiver->metaObject()->className()) + " '" +
                              receiver->objectName().toUtf8() + "'";
    if (const QObject *parent = receiver->parent())
        receiverName += QByteArray(" of ") + parent->metaObject()->className();
    const int type = event->type();
    QElapsedTimer clock;
    clock.start();
    // Comparing this thread's CPU time with the wall time shows how much of the event was spent
    // waiting rather than working.
    const qint64 cpuBefore = threadCpuNs();
    ++m_depth;
    const bool handled = QApplication::notify(receiver, event);
    --m_depth;
    const qint64 ns = clock.nsecsElapsed();
    if (ns > thresholdNs()) {
        // The moment the event began on the steady clock, in seconds, so the line can be set
        // beside times read from that clock elsewhere.
        const double began = double(std::chrono::steady_clock::now().time_since_epoch().count() - ns) / 1e9;
        std::fprintf(stderr, "[%9.1f ms] event of type %d to %s: %.1f ms, of which this thread's CPU %.1f ms "
                     "(began at %.6f s of the monotonic clock)\n",
                     double(sinceStart().nsecsElapsed()) / 1e6, type, receiverName.constData(), double(ns) / 1e6,
                     double(threadCpuNs() - cpuBefore) / 1e6, began);
    }
    return handled;
}

void traceStall(double milliseconds)
{
    // Compared in nanoseconds with the same threshold as events; with tracing off nothing is
    // printed.
    if (thresholdNs() >= 0 && milliseconds * 1e6 > double(thresholdNs()))
        std::fprintf(stderr, "[%9.1f ms] stall of %.1f ms\n", double(sinceStart().nsecsElapsed()) / 1e6, milliseconds);
}

} // namespace parvela::bench
