#pragma once

#include <benchmark/benchmark.h>

#include <map>
#include <string>

namespace parvela::bench {

// The real time of one iteration of every benchmark run so far, in milliseconds, by name.
std::map<std::string, double> &measuredMilliseconds();

// The console report that also keeps each run's time in measuredMilliseconds().
class CollectingReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run> &runs) override;
};

// a ÷ b of two figures of a map, or -1 when either is missing or b is 0.
double ratioOf(const std::map<std::string, double> &figures, const std::string &a, const std::string &b);
// a ÷ b of two measured times, or -1 when either is missing.
double measuredRatio(const std::string &a, const std::string &b);
// One line of the summary: the ratio and whether it meets its goal (at most goal).
void printRatio(const char *what, double value, double goal);

} // namespace parvela::bench
