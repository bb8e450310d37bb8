// The journal window "Mi diario contable" opened on 10^6 entries as a person opens it, every row
// shown ("VerTodos"): the first screen painted, the longest stall of the event loop until every
// row and every balance is in, the whole opening, its memory, the running balance's own cost
// when the person shows its column again, the grid's filter on a column run in slices with its
// longest stall, and the longest stall while the filter is lifted and the whole view sorted again.
// Each figure is a ratio against a reference measured in this run: a bare
// sqlite3_step loop reading every row of the window's own statement, a bare running sum over the
// loaded amounts, or the same filter done in one go on the same browse set.
#include "core/SchemaNames.h"
#include "core/SettingsAccess.h"
#include "ledgers/journal/JournalBalance.h"
#include "platform/db/BrowseSet.h"
#include "platform/ui/DataGrid.h"
#include "support/BareStatement.h"
#include "support/CompanyCopy.h"
#include "support/CompanyData.h"
#include "support/EventTrace.h"
#include "support/JournalWindow.h"
#include "support/RunFigures.h"
#include "support/RunStalls.h"
#include "support/StallWatch.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QEventLoop>
#include <QFile>
#include <cstdio>
#include <map>
#include <memory>

using namespace parvela;
using namespace parvela::bench;

namespace {

constexpr int Entries = 1000000;

std::map<std::string, double> g_figures;
RunStalls g_openStalls;
RunStalls g_filterStalls;
RunStalls g_liftStalls;

// A figure of /proc/self/status in bytes ("VmRSS", "VmHWM").
double statusBytes(const char *field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    status.open(QIODevice::ReadOnly);
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith(field))
            return line.mid(line.indexOf(':') + 1).trimmed().split(' ').first().toDouble() * 1024;
    }
    return -1;
}

// Writing 5 to clear_refs starts the high-water mark again from the present.
void restartPeakMemory()
{
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    if (clear.open(QIODevice::WriteOnly))
        clear.write("5");
}

// ---- the reference: every row of the statement read on a plain connection -------------------------

void bareStatement(benchmark::State &state)
{
    BareStatement statement(sqliteCurrentCompanyFile(Entries), JournalMasterSql);
    qint64 rows = 0;
    for (auto _ : state)
        rows = statement.readEveryRow().rows;
    state.counters["rows"] = double(rows);
}

// ---- opening the window ----------------------------------------------------------------------------

// The click: the window made, shown and its first screen painted.
void openFirstScreen(benchmark::State &state)
{
    CompanyCopy company(Entries);
    for (auto _ : state) {
        auto window = std::make_unique<JournalWindow>(company.context());
        window->show();
        window->grid()->viewport()->repaint();
        state.PauseTiming();
        state.counters["rows_shown"] = window->browseSet()->rowCount();
        window.reset();
        state.ResumeTiming();
    }
}

// From the click until every row and every balance is in, through the event loop: the balance
// column painted when the load ends. The longest stall meanwhile, and the resident memory at its
// highest and once the window holds it all.
void openAllRows(benchmark::State &state)
{
    CompanyCopy company(Entries);
    for (auto _ : state) {
        state.PauseTiming();
        restartPeakMemory();
        state.ResumeTiming();
        StallWatch watch;
        auto window = std::make_unique<JournalWindow>(company.context());
        window->show();
        db::BrowseSet *set = window->browseSet();
        QEventLoop loop;
        bool balancesIn = false;
        const auto paintBalances = [&] {
            window->grid()->viewport()->repaint();
            balancesIn = window->runningBalance()->value(set->recordAt(0)).has_value();
            loop.quit();
        };
        QObject::connect(set, &db::BrowseSet::loadFinished, &loop, paintBalances, Qt::QueuedConnection);
        if (set->isLoading())
            loop.exec();
        else
            paintBalances();
        watch.stop();
        state.PauseTiming();
        g_openStalls.add(watch.longestMs(), watch.watchedMs());
        g_figures["peak"] = std::max(g_figures["peak"], statusBytes("VmHWM"));
        g_figures["loaded"] = std::max(g_figures["loaded"], statusBytes("VmRSS"));
        state.counters["rows"] = set->rowCount();
        state.counters["balances"] = balancesIn ? 1 : 0;
        state.counters["stall_ms"] = watch.longestMs();
        state.counters["peak_MB"] = g_figures["peak"] / 1e6;
        state.counters["loaded_MB"] = g_figures["loaded"] / 1e6;
        window.reset();
        state.ResumeTiming();
    }
}

// ---- the running balance -----------------------------------------------------------------------------

struct LoadedJournal {
    LoadedJournal() : company(Entries), window(company.context())
    {
        window.show();
        window.browseSet()->ensureLoaded();
    }
    CompanyCopy company;
    JournalWindow window;
};
// Let go before the application ends, so the window closes and its company copy is removed.
std::unique_ptr<LoadedJournal> g_loaded;

LoadedJournal &loaded()
{
    if (!g_loaded)
        g_loaded = std::make_unique<LoadedJournal>();
    return *g_loaded;
}

// The balance column hidden and shown again through the grid, as the person does from the header's
// menu and the column chooser (the column's width fitted to the balances on the way), and the
// newest entry's balance read, as the paint that follows reads it. The entries do not change
// meanwhile: the balances are counted anew over the key order kept since the load.
void balancesShownAgain(benchmark::State &state)
{
    JournalWindow &window = loaded().window;
    ui::DataGrid &grid = *window.grid();
    const int column = grid.columnOf(schema::column::Balance);
    const db::BrowseSet &set = *window.browseSet();
    for (auto _ : state) {
        grid.setColumnHidden(column, true);
        grid.setColumnHidden(column, false);
        const std::optional<double> newest = window.runningBalance()->value(set.recordAt(0));
        if (!newest)
            state.SkipWithError("no balance");
        benchmark::DoNotOptimize(newest);
    }
}

// The reference: a bare running sum in key order (the view's reverse) over the loaded amounts.
void bareRunningSum(benchmark::State &state)
{
    const db::BrowseSet &set = *loaded().window.browseSet();
    const db::ColumnStore &store = set.store();
    const int amount = set.columnIndex(QStringLiteral("Importe"));
    std::vector<double> totals(std::size_t(store.rowCount()));
    for (auto _ : state) {
        double sum = 0;
        for (auto it = set.viewOrder().rbegin(); it != set.viewOrder().rend(); ++it) {
            sum += store.number(*it, amount);
            totals[std::size_t(*it)] = sum;
        }
        benchmark::DoNotOptimize(totals.data());
    }
}

// ---- the grid's filter --------------------------------------------------------------------------------

// Third parties whose name holds this word: about a tenth of the entries.
const QString FilteredColumn = QStringLiteral("REMITENTESNombre");
const QString FilterText = QStringLiteral("norte");

// The filter lifted, and the whole view back in its sort, with its balances painted; the longest
// stall meanwhile.
void liftFilter(JournalWindow &window)
{
    const int column = window.grid()->columnOf(FilteredColumn);
    if (window.grid()->columnFilter(column).isEmpty())
        return;
    StallWatch watch;
    window.grid()->setColumnFilter(column, QString());
    while (window.browseSet()->isSorting())
        QCoreApplication::processEvents();
    window.grid()->viewport()->repaint();
    watch.stop();
    g_liftStalls.add(watch.longestMs(), watch.watchedMs());
}

// The filter typed into the grid, through the event loop until its last row, the balances of the
// rows found painted; the longest stall meanwhile.
void filterInSlices(benchmark::State &state)
{
    JournalWindow &window = loaded().window;
    db::BrowseSet *set = window.browseSet();
    for (auto _ : state) {
        state.PauseTiming();
        liftFilter(window);
        state.ResumeTiming();
        StallWatch watch;
        window.grid()->setColumnFilter(window.grid()->columnOf(FilteredColumn), FilterText);
        QEventLoop loop;
        QObject::connect(set, &db::BrowseSet::filterFinished, &loop, &QEventLoop::quit, Qt::QueuedConnection);
        if (set->isFiltering())
            loop.exec();
        window.grid()->viewport()->repaint();
        watch.stop();
        state.PauseTiming();
        g_filterStalls.add(watch.longestMs(), watch.watchedMs());
        state.counters["rows"] = set->rowCount();
        state.counters["balances"] = window.runningBalance()->value(set->recordAt(0)).has_value() ? 1 : 0;
        state.counters["stall_ms"] = watch.longestMs();
        state.ResumeTiming();
    }
}

// The reference: the same filter on the same browse set done in one go (slices long enough for it
// all), the balances of the rows found painted.
void filterInOneGo(benchmark::State &state)
{
    JournalWindow &window = loaded().window;
    db::BrowseSet *set = window.browseSet();
    for (auto _ : state) {
        state.PauseTiming();
        liftFilter(window);
        set->setSliceMilliseconds(1000000);
        state.ResumeTiming();
        window.grid()->setColumnFilter(window.grid()->columnOf(FilteredColumn), FilterText);
        set->completeSort();
        window.grid()->viewport()->repaint();
        state.PauseTiming();
        set->setSliceMilliseconds(10);
        state.counters["rows"] = set->rowCount();
        state.counters["balances"] = window.runningBalance()->value(set->recordAt(0)).has_value() ? 1 : 0;
        state.ResumeTiming();
    }
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    TracedApplication app(argc, argv);
    const auto settings = showEveryRow();
    benchmark::Initialize(&argc, argv);
    const auto ms = [](benchmark::internal::Benchmark *b, int iterations) {
        b->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(iterations);
    };
    // The memory is read first, before other windows have left their heap behind.
    ms(benchmark::RegisterBenchmark("journal_open_all_rows_1e6", openAllRows), 5);
    ms(benchmark::RegisterBenchmark("bare_statement_1e6", bareStatement), 3);
    ms(benchmark::RegisterBenchmark("journal_open_first_screen_1e6", openFirstScreen), 10);
    ms(benchmark::RegisterBenchmark("journal_balances_1e6", balancesShownAgain), 10);
    ms(benchmark::RegisterBenchmark("bare_running_sum_1e6", bareRunningSum), 10);
    ms(benchmark::RegisterBenchmark("journal_filter_in_slices_1e6", filterInSlices), 5);
    ms(benchmark::RegisterBenchmark("journal_filter_in_one_go_1e6", filterInOneGo), 5);
    CollectingReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    g_loaded.reset();
    std::printf("\nRatios measured in this run\n");
    printRatio("journal window: click to first screen / bare step loop, 10^6",
               measuredRatio("journal_open_first_screen_1e6", "bare_statement_1e6"), 0.05);
    g_openStalls.print("journal window: longest stall until rows and balances in, ms", 50);
    printRatio("journal window: all rows with balances / bare step loop, 10^6",
               measuredRatio("journal_open_all_rows_1e6", "bare_statement_1e6"), 2);
    printRatio("journal window: peak / loaded resident memory, 10^6", ratioOf(g_figures, "peak", "loaded"), 1.05);
    printRatio("running balance / bare running sum in key order, 10^6",
               measuredRatio("journal_balances_1e6", "bare_running_sum_1e6"), 5);
    g_filterStalls.print("filter 10^6: longest stall, ms", 50);
    printRatio("filter 10^6 in slices / one go",
               measuredRatio("journal_filter_in_slices_1e6", "journal_filter_in_one_go_1e6"), 1.5);
    g_liftStalls.print("filter 10^6 lifted, whole view sorted again: longest stall, ms", 50);
    return 0;
}
