/*
 * Keeps the longest stall and watched time of each benchmark run. It prints the least of them
 * against a goal, then every run's figure, then an idle event loop watched for matching windows
 * for comparison.
 */
#include "support/RunStalls.h"

#include "support/RunFigures.h"
#include "support/StallWatch.h"

#include <algorithm>
#include <cstdio>
#include <string>

namespace parvela::bench {

namespace {
constexpr double IdleBudgetMs = 12000;
} // namespace

void RunStalls::add(double longestMs, double watchedMs)
{
    m_runs.push_back({longestMs, watchedMs});
}

double RunStalls::least() const
{
    // -1 when there are no runs; otherwise the smallest longest stall.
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
    // The least stall goes through printRatio, so the goal is met when even the best run stalls at
    // most goalMs.
    printRatio(line.c_str(), least(), goalMs);
    std::string runs;
    RunStalls idle;
    // The idle loop is watched for as long as each run, up to IdleBudgetMs for them all.
    const double windowCapMs = IdleBudgetMs / double(m_runs.size());
    for (const Run &run : m_runs) {
        char figure[32];
        std::snprintf(figure, sizeof figure, "%s%.1f", runs.empty() ? "" : " ", run.longestMs);
        runs += figure;
        const double windowMs = std::min(run.watchedMs, windowCapMs);
        // Rounded to whole milliseconds and at least 1, so a very short run still gets an idle
        // window.
        idle.add(idleWatch(std::max(1, int(windowMs + 0.5))), windowMs);
    }
    std::printf("    %s, ms: %s\n", "every run", runs.c_str());
    std::printf("    the idle event loop watched as long as each run (up to %.0f s in all), ms: least %.1f, worst %.1f\n",
                IdleBudgetMs / 1000, idle.least(), idle.worst());
}

} // namespace parvela::bench
