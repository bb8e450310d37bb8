// A loop of a million iterations with integer arithmetic and string work, run by the script
// interpreter and by the same code in C++; the interpreter should stay within 50 times the C++ time.
#include "platform/script/Script.h"

#include <QString>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <map>

namespace {
constexpr qint64 iterations = 1000000;

const char *loopScript = R"(
function Loop(n: integer): integer;
var i, total: integer; s, t: string;
begin
  total := 0;
  s := '';
  for i := 1 to n do
  begin
    total := total + (i mod 7) * 3 - i div 5;
    t := IntToStr(i mod 1000);
    if Length(t) > 2 then
      total := total + Ord(t[1]);
    if i mod 100 = 0 then
      s := Copy(s + t, 1, 50);
  end;
  Result := total + Length(s);
end;
)";

qint64 loopInCpp(qint64 n)
{
    qint64 total = 0;
    QString s;
    for (qint64 i = 1; i <= n; ++i) {
        total = total + (i % 7) * 3 - i / 5;
        const QString t = QString::number(i % 1000);
        if (t.size() > 2)
            total = total + t.at(0).unicode();
        if (i % 100 == 0)
            s = (s + t).left(50);
    }
    return total + s.size();
}

void CppLoop(benchmark::State &state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(loopInCpp(iterations));
}
BENCHMARK(CppLoop)->Unit(benchmark::kMillisecond);

void ScriptLoop(benchmark::State &state)
{
    parvela::script::Script script;
    script.setText(QString::fromLatin1(loopScript));
    if (!script.compile()) {
        state.SkipWithError(qPrintable(script.error().fullText()));
        return;
    }
    qint64 result = 0;
    for (auto _ : state)
        result = script.call(QStringLiteral("Loop"), {parvela::script::Value(iterations)}).toInt();
    if (result != loopInCpp(iterations))
        state.SkipWithError("the script computed another result than C++");
}
BENCHMARK(ScriptLoop)->Unit(benchmark::kMillisecond);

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

int main(int argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const auto cpp = reporter.seconds.find("CppLoop");
    const auto script = reporter.seconds.find("ScriptLoop");
    if (cpp == reporter.seconds.end() || script == reporter.seconds.end() || cpp->second <= 0) {
        std::printf("script loop: no ratio (a benchmark did not run)\n");
        return 1;
    }
    const double ratio = script->second / cpp->second;
    std::printf("script loop / C++ loop: %.1fx (goal: at most 50x)\n", ratio);
    return ratio <= 50.0 ? 0 : 1;
}
