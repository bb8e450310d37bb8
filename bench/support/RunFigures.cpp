/*
 * Collects each benchmark's time per iteration in milliseconds by function name while the console
 * report prints as usual. Ratios between two of these figures are then printed against their
 * goals.
 */
#include "support/RunFigures.h"

#include <cstdio>

namespace parvela::bench {

std::map<std::string, double> &measuredMilliseconds()
{
    static std::map<std::string, double> milliseconds;
    return milliseconds;
}

void CollectingReporter::ReportRuns(const std::vector<Run> &runs)
{
    for (const Run &run : runs) {
        if (run.run_type == Run::RT_Iteration && !run.error_occurred) {
            // The accumulated real time covers all iterations in seconds: 0.5 s over 250
            // iterations gives 2 ms.
            const double seconds = run.real_accumulated_time / double(run.iterations);
            measuredMilliseconds()[run.run_name.function_name] = seconds * 1e3;
        }
    }
    ConsoleReporter::ReportRuns(runs);
}

double ratioOf(const std::map<std::string, double> &figures, const std::string &a, const std::string &b)
{
    const auto x = figures.find(a), y = figures.find(b);
    // -1 stands for a missing figure or a zero divisor; printRatio prints any negative value as
    // n/a.
    return x == figures.end() || y == figures.end() || y->second == 0 ? -1 : x->second / y->second;
}

double measuredRatio(const std::string &a, const std::string &b)
{
    return ratioOf(measuredMilliseconds(), a, b);
}

void printRatio(const char *what, double value, double goal)
{
    if (value < 0)
        std::printf("  %-62s   n/a\n", what);
    else
        std::printf("  %-62s %7.3f  (goal <= %.2f: %s)\n", what, value, goal, value <= goal ? "met" : "MISSED");
}

} // namespace parvela::bench
