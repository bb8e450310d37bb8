#pragma once

#include <QElapsedTimer>
#include <QTimer>

namespace parvela::bench {

// The longest gap between the ticks of a one-millisecond timer on the event loop, from its start
// (so work done on the window's thread right after the start counts) until it stops.
class StallWatch {
public:
    StallWatch();
    void stop();
    double longestMs() const { return m_longestMs; }
    // How long the watch ran, until stop() or until now.
    double watchedMs() const;

    // The same watch over an idle event loop for that long: what the machine itself adds to every
    // stall measured in the run.
    static double idleLoopMs(int milliseconds = 2000);

private:
    QTimer m_ticks;
    QElapsedTimer m_sinceTick;
    QElapsedTimer m_sinceStart;
    double m_watchedMs = -1;
    double m_longestMs = 0;
};

// One line of the summary beside a stall figure: the idle loop's figure of this run.
void printIdleStall(double idleMs);

} // namespace parvela::bench
