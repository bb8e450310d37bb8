#pragma once

#include <benchmark/benchmark.h>

#include <map>
#include <string>

namespace parvela::bench {

// The real time of one iteration of every benchmark run so far, in its unit, by function name.
std::map<std::string, double> &iterationTimes();

// A console reporter that also keeps every run's time per iteration in iterationTimes().
class CollectingReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run> &runs) override;
};

// a / b from the figures, or -1 when one of them is missing or b is 0.
double ratio(const std::string &a, const std::string &b, const std::map<std::string, double> &from = iterationTimes());
// One line of the summary: what, the ratio and whether it meets its goal.
void printRatio(const char *what, double value, double goal);

} // namespace parvela::bench
