// The journal window over a company of 10^4 and 10^6 entries (10^3 for saving): the search as the
// user types and saving one entry. Every figure is a ratio between two measurements of this run,
// printed at the end with its goal; the window's opening is measured in bench_journalwindow.
#include "core/DataModuleMain.h"
#include "core/SettingsAccess.h"
#include "ledgers/search/BrowseSearchDataSet.h"
#include "ledgers/listwindow/QvDBFormList.h"
#include "ledgers/search/SearchConditions.h"
#include "platform/db/BrowseSet.h"
#include "platform/db/Database.h"
#include "platform/db/SchemaCatalog.h"
#include "platform/ui/DataGrid.h"
#include "shell/JournalIndexFill.h"
#include "support/CompanyCopy.h"
#include "support/CompanyData.h"
#include "support/EventTrace.h"
#include "support/JournalWindow.h"
#include "support/RunFigures.h"
#include "support/RunStalls.h"
#include "support/StallWatch.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <QApplication>
#include <QEventLoop>
#include <QTimer>
#include <QLineEdit>
#include <QTemporaryDir>
#include <algorithm>
#include <map>
#include <cstdio>

using namespace parvela;
using namespace parvela::bench;

namespace {

const QString SearchText = QStringLiteral("gasolin");

std::string tag(int entries)
{
    return entries == 1000 ? "1e3" : "1e6";
}


bool g_showAll = false;

// ---- search as the user types -----------------------------------------------------------------------

const QString RareWord = QStringLiteral("zzqx");
const QString CommonWord = SearchText;
constexpr int FirstScreenRows = 40;

// The longest stall of the event loop seen by any search benchmark of this run.
// Every search for the common word at 10^6. A rare word's search ends before the watch's first
// tick, so it would make the least of the runs 0.
RunStalls g_searchStalls;

// The tightest honest way to run the same search: the same statement, driven by the journal's text
// index, on a plain connection to the file, no function of the program's registered, every column of
// every matching row read. The conditions are those of the search, with the engine's own cast for
// numbers.
void plainSearch(benchmark::State &state, int entries, QString word)
{
    CompanyCopy company(entries);
    // The fields the journal window offers, from the window itself.
    JournalWindow window(company.context());
    window.show();
    BrowseSearchDataSet dataSet(*window.browseSet(), *company.database, window.grid());
    QList<SearchField> fields;
    for (const SearchField &field : dataSet.searchFields()) {
        if (field.isListedByDefault())
            fields.append(field);
    }
    SearchConditions conditions(QStringLiteral("MYSQL"), company.database->dialect());
    conditions.setTextIndex(dataSet.textIndex(JournalMasterSql));
    const SearchStatement statement = conditions.build(SearchConditions::baseSql(JournalMasterSql), fields, word);
    sqlite3 *handle = nullptr;
    sqlite3_open_v2(company.database->spec().filePath.toUtf8().constData(), &handle, SQLITE_OPEN_READONLY, nullptr);
    const QByteArray sql = statement.sql.toUtf8();
    qint64 rows = 0;
    for (auto _ : state) {
        rows = 0;
        sqlite3_stmt *prepared = nullptr;
        sqlite3_prepare_v2(handle, sql.constData(), -1, &prepared, nullptr);
        for (int i = 0; i < statement.values.size(); ++i) {
            const QByteArray value = statement.values[i].toString().toUtf8();
            sqlite3_bind_text(prepared, i + 1, value.constData(), int(value.size()), SQLITE_TRANSIENT);
        }
        const int columns = sqlite3_column_count(prepared);
        while (sqlite3_step(prepared) == SQLITE_ROW) {
            ++rows;
            for (int c = 0; c < columns; ++c)
                benchmark::DoNotOptimize(sqlite3_column_text(prepared, c));
        }
        sqlite3_finalize(prepared);
    }
    sqlite3_close(handle);
    state.counters["rows"] = double(rows);
    state.counters["index_driven"] = statement.sql.contains(QLatin1String(" MATCH ")) ? 1 : 0;
}

// The list's quick search as the user meets it: from the delay timer's firing (the last key plus
// the delay) until the whole result is in the list, or only its first screen, through the event
// loop. A timer ticking every millisecond measures the longest stall of the loop meanwhile.
void listSearch(benchmark::State &state, int entries, QString word, bool firstScreenOnly)
{
    CompanyCopy company(entries);
    JournalWindow list(company.context());
    list.show();
    list.findChild<QLineEdit *>("cxTextEditSearch")->setText(word);
    // The delay after the last key passes with the event loop turning: what opening the window
    // left to it is done before the search starts, as it is for a person typing.
    QTimer *delay = list.findChild<QTimer *>("TimerDelay");
    delay->stop();
    QEventLoop typing;
    QTimer::singleShot(delay->interval(), &typing, &QEventLoop::quit);
    typing.exec();
    double longestStall = 0;
    for (auto _ : state) {
        StallWatch watch;
        QEventLoop loop;
        const auto done = [&] {
            if (!list.browseSet()->isLoading() || (firstScreenOnly && list.browseSet()->rowCount() >= FirstScreenRows))
                loop.quit();
        };
        QObject::connect(list.browseSet(), &db::BrowseSet::rowsInserted, &loop, done);
        QObject::connect(list.browseSet(), &db::BrowseSet::loadFinished, &loop, done);
        QString failure;
        QObject::connect(list.browseSet(), &db::BrowseSet::loadFailed, &loop, [&](const QString &message) {
            failure = message;
            loop.quit();
        });
        list.TimerDelayTimer();
        list.grid()->viewport()->repaint();
        if (list.browseSet()->isLoading() && !(firstScreenOnly && list.browseSet()->rowCount() >= FirstScreenRows))
            loop.exec();
        watch.stop();
        if (!failure.isEmpty()) {
            state.SkipWithError(("the search failed: " + failure).toStdString().c_str());
            break;
        }
        longestStall = std::max(longestStall, watch.longestMs());
        if (entries == 1000000 && word == CommonWord)
            g_searchStalls.add(watch.longestMs(), watch.watchedMs());
        list.grid()->viewport()->repaint();
        benchmark::DoNotOptimize(list.browseSet()->rowCount());
    }
    list.browseSet()->ensureLoaded();
    state.counters["rows"] = list.browseSet()->rowCount();
    state.counters["stall_ms"] = longestStall;
}

// ---- saving one entry -------------------------------------------------------------------------------

// One entry created and saved with the whole journal in the list ("VerTodos", as delivered), with
// the text index kept in step (its pieces merged apart, as the main window does) or without it.
void listSaveEntry(benchmark::State &state, int entries, bool withIndex)
{
    CompanyCopy company(entries, withIndex);
    // The main window keeps the journal's index while the person works (nothing without one).
    JournalIndexFill indexUpkeep(*company.database, nullptr);
    indexUpkeep.start();
    g_showAll = true;
    JournalWindow list(company.context());
    list.show();
    list.browseSet()->ensureLoaded();
    for (auto _ : state)
        list.DataSetInsert1Execute();
    g_showAll = false;
}

void registerAll()
{
    const auto ms = [](benchmark::internal::Benchmark *b, int iterations) {
        b->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(iterations);
    };
    for (int n : {10000, 1000000}) {
        const std::string t = n == 10000 ? "1e4" : "1e6";
        ms(benchmark::RegisterBenchmark(("plain_search_rare_" + t).c_str(), plainSearch, n, RareWord), 3);
        ms(benchmark::RegisterBenchmark(("plain_search_common_" + t).c_str(), plainSearch, n, CommonWord), 3);
        ms(benchmark::RegisterBenchmark(("list_search_rare_" + t).c_str(), listSearch, n, RareWord, false), 3);
        ms(benchmark::RegisterBenchmark(("list_search_common_first_screen_" + t).c_str(), listSearch, n, CommonWord, true), 3);
        ms(benchmark::RegisterBenchmark(("list_search_common_" + t).c_str(), listSearch, n, CommonWord, false), 3);
    }
    for (int n : {1000, 1000000})
        benchmark::RegisterBenchmark(("list_save_entry_" + tag(n)).c_str(), listSaveEntry, n, true)
            ->Unit(benchmark::kMicrosecond)->UseRealTime()->Iterations(300);
    benchmark::RegisterBenchmark("list_save_entry_1e6_without_index", listSaveEntry, 1000000, false)
        ->Unit(benchmark::kMicrosecond)->UseRealTime()->Iterations(300);
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    TracedApplication app(argc, argv);
    const auto settings = showEveryRow(&g_showAll);
    benchmark::Initialize(&argc, argv);
    registerAll();
    CollectingReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    std::printf("\nRatios measured in this run\n");
    printRatio("rare-word search, last key to result, 10^6 / 10^4", measuredRatio("list_search_rare_1e6", "list_search_rare_1e4"), 3);
    printRatio("common-word search, first screen, 10^6 / 10^4",
               measuredRatio("list_search_common_first_screen_1e6", "list_search_common_first_screen_1e4"), 3);
    printRatio("rare-word search / same statement on a plain connection, 10^6", measuredRatio("list_search_rare_1e6", "plain_search_rare_1e6"), 2);
    printRatio("common-word search / same statement on a plain connection, 10^6",
               measuredRatio("list_search_common_1e6", "plain_search_common_1e6"), 2);
    g_searchStalls.print("longest event-loop stall during a common-word search at 10^6, ms", 50);
    printRatio("saving one entry 10^6 / 10^3", measuredRatio("list_save_entry_1e6", "list_save_entry_1e3"), 2);
    printRatio("index upkeep: saving one entry with the index / without, 10^6",
               measuredRatio("list_save_entry_1e6", "list_save_entry_1e6_without_index"), 1.5);
    return 0;
}
