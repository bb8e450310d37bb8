#include "support/RunStalls.h"

#include "support/RunFigures.h"
#include "support/StallWatch.h"

#include <algorithm>
#include <cstdio>
#include <string>

namespace parvela::bench {

void RunStalls::add(double longestMs, double watchedMs)
{
    m_runs.push_back({longestMs, watchedMs});
}

double RunStalls::least() const
{
    double least = -1;
    for (const Run &run : m_runs)
        least = least < 0 ? run.longestMs : std::min(least, run.longestMs);
    return least;
}

double RunStalls::worst() const
{
    double worst = -1;
    for (const Run &run : m_runs)
        worst = std::max(worst, run.longestMs);
    return worst;
}

double RunStalls::StallWatchIdle(int milliseconds)
{
    return StallWatch::idleLoopMs(milliseconds);
}

void RunStalls::print(const char *what, double goalMs, const std::function<double(int)> &idleWatch) const
{
    if (m_runs.empty())
        return;
    const std::string line = std::string(what) + ", least of " + std::to_string(m_runs.size()) + " runs";
    printRatio(line.c_str(), least(), goalMs);
    std::string runs;
    RunStalls idle;
    for (const Run &run : m_runs) {
        char figure[32];
        std::snprintf(figure, sizeof figure, "%s%.1f", runs.empty() ? "" : " ", run.longestMs);
        runs += figure;
        idle.add(idleWatch(std::max(1, int(run.watchedMs + 0.5))), run.watchedMs);
    }
    std::printf("    %s, ms: %s\n", "every run", runs.c_str());
    std::printf("    %s: least %.1f, worst %.1f\n", "the idle event loop watched as long as each run, ms", idle.least(),
                idle.worst());
}

} // namespace parvela::bench
