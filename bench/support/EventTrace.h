#pragma once

#include <QApplication>

namespace parvela::bench {

// The application of a benchmark that names its long events. With PARVELA_TRACE_MS set to a number
// of milliseconds, every event handled straight from the event loop that takes longer, and every
// stall a StallWatch sees that is longer, is printed to the error stream with the time since the
// start, so a long stall can be matched with the work that made it. An event's line also gives the
// CPU time the thread spent in it: far less than the event's time means the thread waited (for a
// lock, the disk, or a processor other work held). Without the variable, nothing is timed.
class TracedApplication : public QApplication {
public:
    TracedApplication(int &argc, char **argv);
    bool notify(QObject *receiver, QEvent *event) override;

private:
    int m_depth = 0;
};

// Prints a stall when tracing is on and it is longer than the threshold.
void traceStall(double milliseconds);

} // namespace parvela::bench
