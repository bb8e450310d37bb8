/*
 * Collects each benchmark's time per iteration by function name while the console report prints as
 * usual. A summary can then divide two benchmarks' times and print each ratio against its goal.
 */
#include "support/RatioReport.h"

#include <cstdio>

namespace parvela::bench {

std::map<std::string, double> &iterationTimes()
{
    static std::map<std::string, double> times;
    return times;
}

void CollectingReporter::ReportRuns(const std::vector<Run> &runs)
{
    for (const Run &run : runs) {
        // Only plain iteration runs without error are kept, so aggregate rows do not overwrite
        // them. A later run with the same function name replaces the earlier one.
        if (run.run_type == Run::RT_Iteration && !run.error_occurred)
            iterationTimes()[run.run_name.function_name] = run.GetAdjustedRealTime();
    }
    ConsoleReporter::ReportRuns(runs);
}

double ratio(const std::string &a, const std::string &b, const std::map<std::string, double> &from)
{
    const auto x = from.find(a), y = from.find(b);
    // 30 and 12 give 2.5. The -1 for a missing figure or a zero divisor makes printRatio print
    // n/a.
    return x == from.end() || y == from.end() || y->second == 0 ? -1 : x->second / y->second;
}

void printRatio(const char *what, double value, double goal)
{
    if (value < 0)
        std::printf("  %-58s   n/a\n", what);
    else
        std::printf("  %-58s %6.2f  (goal <= %.2f: %s)\n", what, value, goal, value <= goal ? "met" : "MISSED");
}

} // namespace parvela::bench
