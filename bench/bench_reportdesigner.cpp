// The designer on the journal report (30): opening it and moving an object twenty times, as a mouse
// would, while a watchdog timer ticking every 5 ms measures the longest time the event loop did not
// come round. Goal: no stall above 50 ms, printed as the longest stall ÷ 50 ms (at most 1).
#include "platform/report/TemplateXml.h"
#include "reports/ReportDesigner.h"
#include "support/CompanyData.h"
#include "support/JournalTemplate.h"
#include "support/RunFigures.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTimer>
#include <cstdio>

using namespace parvela;
using namespace parvela::bench;

namespace {

// The longest gap between two ticks of a 5 ms timer, in milliseconds.
class Watchdog {
public:
    Watchdog()
    {
        m_clock.start();
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            m_longest = std::max(m_longest, m_clock.restart());
        });
        m_timer.start(5);
    }
    qint64 longest() const { return std::max(m_longest, m_clock.elapsed()); }

private:
    QTimer m_timer;
    QElapsedTimer m_clock;
    qint64 m_longest = 0;
};

double g_longestStall = -1;
double g_openMs = -1;

void runFor(int milliseconds)
{
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < milliseconds)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

void OpenDesignerAndMove(benchmark::State &state)
{
    for (auto _ : state) {
        Watchdog watchdog;
        QElapsedTimer open;
        open.start();
        ReportDesignDocument document(journalTemplate());
        ReportDesigner designer(document, [](const QByteArray &) { return true; }, [](const QByteArray &) {});
        designer.show();
        runFor(20);
        g_openMs = double(open.elapsed());
        // The first object of the first band that has one.
        TemplatePath object;
        for (const TemplatePath &band : document.children(document.pages().front()))
            if (const auto objects = document.children(band); !objects.empty()) {
                object = objects.front();
                break;
            }
        if (object.empty())
            qFatal("the journal report has no object to move");
        designer.select(object);
        QRectF place = ReportDesignDocument::geometry(*document.node(object));
        for (int step = 0; step < 20; ++step) {
            place.translate(4, 0);
            document.setGeometry(object, place);
            runFor(10);
        }
        g_longestStall = double(watchdog.longest());
    }
}
BENCHMARK(OpenDesignerAndMove)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

int main(int argc, char **argv)
{
    QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    CollectingReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::printf("designer on the journal report: opened in %.0f ms, longest event-loop stall %.0f ms\n", g_openMs, g_longestStall);
    printRatio("longest event-loop stall while opening and moving / 50 ms", g_longestStall / 50.0, 1);
    return 0;
}
