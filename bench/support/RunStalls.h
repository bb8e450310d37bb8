#pragma once

#include <functional>
#include <vector>

namespace parvela::bench {

// The longest stall of each run of one measured action, beside the idle event loop watched alike.
//
// The host of this machine can take a processor away for tens of milliseconds at any moment, so
// one run's longest stall is the larger of the action's own longest turn and the host's longest
// pause in that run. A turn of the action comes back in every run; a pause of the host does not.
// The least of the runs' longest stalls is therefore what the goal is judged on: the action's own
// longest turn is at most that. Every run is printed too, and the idle loop watched in windows as
// long as the runs (up to twelve seconds in all), with its least and its worst, so both sides are
// read the same way.
class RunStalls {
public:
    void add(double longestMs, double watchedMs);
    bool empty() const { return m_runs.empty(); }
    double least() const;
    double worst() const;
    // The goal's line on the least, then the runs and the idle loop watched as long as each run
    // by the same kind of watch (a function of the milliseconds to watch for).
    void print(const char *what, double goalMs, const std::function<double(int)> &idleWatch = StallWatchIdle) const;
    static double StallWatchIdle(int milliseconds);

private:
    struct Run {
        double longestMs;
        double watchedMs;
    };
    std::vector<Run> m_runs;
};

} // namespace parvela::bench
