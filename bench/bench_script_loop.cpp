// Two loops of a million iterations run by the script interpreter and by the same work in C++:
// integer arithmetic alone, and string work. The C++ side is the tightest honest code: no heap
// allocation that the script does not make, each iteration's result kept (no folding the loop).
#include "platform/script/Script.h"

#include <QString>
#include <benchmark/benchmark.h>
#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <map>

namespace {
constexpr qint64 iterations = 1000000;

const char *loopScript = R"(
function IntegerLoop(n: integer): integer;
var i, total: integer;
begin
  total := 0;
  for i := 1 to n do
    total := total + (i mod 7) * 3 - i div 5;
  Result := total;
end;

function StringLoop(n: integer): integer;
var i, total: integer; s, t: string;
begin
  total := 0;
  s := '';
  for i := 1 to n do
  begin
    t := IntToStr(i mod 1000);
    if Length(t) > 2 then
      total := total + Ord(t[1]);
    if i mod 100 = 0 then
      s := Copy(s + t, 1, 50);
  end;
  Result := total + Length(s);
end;
)";

qint64 integerLoopInCpp(qint64 n)
{
    qint64 total = 0;
    for (qint64 i = 1; i <= n; ++i) {
        total = total + (i % 7) * 3 - i / 5;
        benchmark::DoNotOptimize(total);
    }
    return total;
}

// The number's digits in a buffer on the stack, the kept text in a fixed array of 50.
qint64 stringLoopInCpp(qint64 n)
{
    qint64 total = 0;
    char kept[64];
    int keptSize = 0;
    for (qint64 i = 1; i <= n; ++i) {
        char digits[24];
        const int size = int(std::to_chars(digits, digits + sizeof digits, i % 1000).ptr - digits);
        benchmark::DoNotOptimize(digits);
        if (size > 2)
            total = total + static_cast<unsigned char>(digits[0]);
        if (i % 100 == 0) {
            const int added = std::min(size, 50 - keptSize);
            std::memcpy(kept + keptSize, digits, std::size_t(std::max(added, 0)));
            keptSize += std::max(added, 0);
        }
    }
    benchmark::DoNotOptimize(kept);
    return total + keptSize;
}

void CppIntegerLoop(benchmark::State &state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(integerLoopInCpp(iterations));
}
BENCHMARK(CppIntegerLoop)->Unit(benchmark::kMillisecond);

void CppStringLoop(benchmark::State &state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(stringLoopInCpp(iterations));
}
BENCHMARK(CppStringLoop)->Unit(benchmark::kMillisecond);

void scriptLoop(benchmark::State &state, const char *function, qint64 (*inCpp)(qint64))
{
    parvela::script::Script script;
    script.setText(QString::fromLatin1(loopScript));
    if (!script.compile()) {
        state.SkipWithError(qPrintable(script.error().fullText()));
        return;
    }
    qint64 result = 0;
    for (auto _ : state)
        result = script.call(QString::fromLatin1(function), {parvela::script::Value(iterations)}).toInt();
    if (result != inCpp(iterations))
        state.SkipWithError("the script computed another result than C++");
}
BENCHMARK_CAPTURE(scriptLoop, ScriptIntegerLoop, "IntegerLoop", integerLoopInCpp)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(scriptLoop, ScriptStringLoop, "StringLoop", stringLoopInCpp)->Unit(benchmark::kMillisecond);

// Keeps each benchmark's time per iteration so that the ratio can be printed after the run.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run> &runs) override
    {
        for (const Run &run : runs)
            if (!run.error_occurred && run.iterations > 0)
                seconds[run.benchmark_name()] = run.real_accumulated_time / double(run.iterations);
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, double> seconds;
};
} // namespace

double ratioOf(const std::map<std::string, double> &seconds, const char *a, const char *b)
{
    const auto x = seconds.find(a), y = seconds.find(b);
    return x == seconds.end() || y == seconds.end() || y->second <= 0 ? -1 : x->second / y->second;
}

int main(int argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double integer = ratioOf(reporter.seconds, "scriptLoop/ScriptIntegerLoop", "CppIntegerLoop");
    const double text = ratioOf(reporter.seconds, "scriptLoop/ScriptStringLoop", "CppStringLoop");
    std::printf("\nRatios measured in this run\n");
    std::printf("  script integer loop / the same loop in C++: %.1fx (goal: at most 40x: %s)\n", integer,
                integer >= 0 && integer <= 40 ? "met" : "MISSED");
    std::printf("  script string loop / the same loop in C++ without allocations: %.1fx\n", text);
    return 0;
}
