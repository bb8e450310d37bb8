/*
 * Times how long the thread that owns the probe leaves posted events unhandled. start() runs a
 * helper thread that posts one probe event at a time and marks when it posted it. event() runs on
 * the owning thread: it takes the wait, keeps the longest, and clears the waiting flag so the
 * helper posts again about 2 ms later. stop() joins the helper and drops any probe event still
 * queued.
 */
#include "support/EventLoopProbe.h"

#include "support/EventTrace.h"

#include <QCoreApplication>
#include <QEvent>
#include <QEventLoop>
#include <QTimer>
#include <chrono>

namespace parvela::bench {

namespace {
// A private event type, so event() can tell its own posts apart and hand every other event to
// QObject.
const auto ProbeEvent = QEvent::Type(QEvent::User + 731);

qint64 nowNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch()).count();
}
} // namespace

EventLoopProbe::EventLoopProbe() = default;

EventLoopProbe::~EventLoopProbe()
{
    stop();
}

void EventLoopProbe::start()
{
    // A second start() first ends the previous helper, because assigning to a joinable std::thread
    // would end the program.
    stop();
    m_longestNs = 0;
    m_startedNs = nowNs();
    m_stoppedNs = -1;
    m_running = true;
    m_thread = std::thread([this] {
        while (m_running) {
            if (!m_waiting) {
                m_postedAt = nowNs();
                m_waiting = true;
                QCoreApplication::postEvent(this, new QEvent(ProbeEvent));
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    });
}

void EventLoopProbe::stop()
{
    // The stop time is set only on the first stop after a start. The destructor's stop() therefore
    // leaves it alone, and watchedMs() stays fixed after a measurement.
    if (m_running && m_stoppedNs < 0)
        m_stoppedNs = nowNs();
    m_running = false;
    if (m_thread.joinable())
        m_thread.join();
    // A probe posted just before the helper ended would otherwise be handled later and count a
    // stall outside the watched time.
    QCoreApplication::removePostedEvents(this, ProbeEvent);
    m_waiting = false;
}

double EventLoopProbe::watchedMs() const
{
    return double((m_stoppedNs >= 0 ? m_stoppedNs : nowNs()) - m_startedNs) / 1e6;
}

bool EventLoopProbe::event(QEvent *event)
{
    if (event->type() != ProbeEvent)
        return QObject::event(event);
    const qint64 waited = nowNs() - m_postedAt;
    traceStall(double(waited) / 1e6);
    if (waited > m_longestNs)
        m_longestNs = waited;
    // Clearing the flag last lets the helper post the next probe only after this wait has been
    // recorded.
    m_waiting = false;
    return true;
}

double idleLoopStallMs(int milliseconds)
{
    EventLoopProbe probe;
    probe.start();
    QEventLoop loop;
    QTimer::singleShot(milliseconds, &loop, &QEventLoop::quit);
    loop.exec();
    probe.stop();
    return probe.longestStallMs();
}

} // namespace parvela::bench
