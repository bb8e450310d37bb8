#pragma once

#include <QObject>
#include <atomic>
#include <thread>

namespace parvela::bench {

// Measures how long the window's thread keeps events waiting: a thread of its own posts an event
// to the window's thread, waits until it is handled, then posts the next one a couple of
// milliseconds later. The longest wait between posting and handling is the longest stall.
// Posted events are handled at the same points where the window system's input gets through.
class EventLoopProbe : public QObject {
public:
    EventLoopProbe();
    ~EventLoopProbe() override;
    void start();
    void stop();
    // The longest stall since start(), in milliseconds.
    double longestStallMs() const { return double(m_longestNs.load()) / 1e6; }
    // How long the probe ran, from start() until stop() or until now.
    double watchedMs() const;

protected:
    bool event(QEvent *event) override;

private:
    std::thread m_thread;
    std::atomic<bool> m_running{false};
    std::atomic<bool> m_waiting{false};
    std::atomic<qint64> m_postedAt{0};
    std::atomic<qint64> m_longestNs{0};
    qint64 m_startedNs = 0;
    qint64 m_stoppedNs = -1;
};

// The longest stall of an idle event loop over the time, for comparison.
double idleLoopStallMs(int milliseconds);

} // namespace parvela::bench
