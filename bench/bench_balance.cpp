// The journal's running balance on the generated company with 10^6 entries: making every balance
// against the browse load itself, and one mirrored row against making them all again. Every
// figure is a ratio between two measurements of this run.
#include "core/EditorRepository.h"
#include "ledgers/journal/JournalBalance.h"
#include "platform/db/BrowseSet.h"
#include "platform/db/Database.h"
#include "support/CompanyData.h"
#include "support/RunFigures.h"

#include <QApplication>
#include <cstdio>
#include <memory>

using namespace parvela;
using parvela::db::BrowseSet;

namespace {

constexpr int Entries = 1000000;
const QString BrowseSql = QStringLiteral("SELECT * FROM DIARIO ORDER BY ID_DIARIO DESC");

// The journal loaded whole, as the list holds it, with its balance column.
struct LoadedJournal {
    explicit LoadedJournal(const QString &sql = BrowseSql)
        : database(db::Database::open(db::ConnectionSpec::sqliteFile(bench::sqliteCompanyFile(Entries)))),
          set(*database), balance(set, repository.item(QStringLiteral("qvMoneyTotal")))
    {
        set.open(sql);
        set.ensureLoaded();
    }
    // Drops the balances and makes them all again, as after a save while the column was hidden (the
    // newest entry saved as it was: the records changed, so their key order is made again too);
    // true when the newest entry has a balance.
    bool rebuild()
    {
        balance.setColumnVisible(false);
        const int newest = set.recordAt(0);
        set.updateRecord(newest, {{QStringLiteral("Importe"), set.value(newest, QStringLiteral("Importe"))}});
        balance.setColumnVisible(true);
        return balance.value(newest).has_value();
    }
    QString middleKey() const { return set.value(set.recordAt(set.rowCount() / 2), QStringLiteral("ID_DIARIO")).toString(); }

    std::unique_ptr<db::Database> database;
    EditorRepository repository;
    BrowseSet set;
    JournalBalance balance;
};

std::unique_ptr<LoadedJournal> g_journal;   // made at first use, freed before the application

LoadedJournal &journal()
{
    if (!g_journal)
        g_journal = std::make_unique<LoadedJournal>();
    return *g_journal;
}

double measured(const std::string &name)
{
    const auto &times = bench::measuredMilliseconds();
    const auto it = times.find(name);
    return it == times.end() ? -1 : it->second;
}

// The reference: the list's browse query run and loaded whole.
void browseLoad(benchmark::State &state)
{
    auto database = db::Database::open(db::ConnectionSpec::sqliteFile(bench::sqliteCompanyFile(Entries)));
    for (auto _ : state) {
        BrowseSet set(*database);
        set.open(BrowseSql);
        set.ensureLoaded();
    }
}

void balanceBuild(benchmark::State &state)
{
    LoadedJournal &loaded = journal();
    for (auto _ : state) {
        if (!loaded.rebuild())
            state.SkipWithError("no balance");
    }
}

// The same with the rows loaded in another order than the keys' (the sort is then needed).
void balanceBuildUnordered(benchmark::State &state)
{
    LoadedJournal loaded(QStringLiteral("SELECT * FROM DIARIO ORDER BY Importe"));
    for (auto _ : state) {
        if (!loaded.rebuild())
            state.SkipWithError("no balance");
    }
}

// A saved entry mirrored into the middle of the journal (key order), with or without the balance.
void mirroredInsert(benchmark::State &state, bool withBalance)
{
    LoadedJournal &loaded = journal();
    loaded.balance.setColumnVisible(withBalance);
    if (withBalance && !loaded.rebuild())
        state.SkipWithError("no balance");
    const QString middle = loaded.middleKey();
    int n = 0;
    for (auto _ : state) {
        const QString key = middle + QString::number(withBalance ? n++ : 100000 + n++);
        loaded.set.insertRecord({{QStringLiteral("ID_DIARIO"), key}, {QStringLiteral("Importe"), -12.34}});
    }
    loaded.balance.setColumnVisible(true);
}

// A saved change of amount of an entry in the middle.
void mirroredUpdate(benchmark::State &state)
{
    LoadedJournal &loaded = journal();
    loaded.rebuild();
    const int record = loaded.set.recordAt(loaded.set.rowCount() / 2);
    double amount = 1;
    for (auto _ : state) {
        amount += 0.01;
        loaded.set.updateRecord(record, {{QStringLiteral("Importe"), amount}});
    }
}

// What a repaint of one screen of the grid asks: forty balance texts.
void screenOfTexts(benchmark::State &state)
{
    LoadedJournal &loaded = journal();
    loaded.rebuild();
    const int first = loaded.set.rowCount() / 3;
    for (auto _ : state) {
        for (int row = first; row < first + 40; ++row)
            benchmark::DoNotOptimize(loaded.balance.text(loaded.set.recordAt(row)));
    }
}

void registerAll()
{
    const auto ms = [](benchmark::internal::Benchmark *b, int iterations) {
        b->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(iterations);
    };
    ms(benchmark::RegisterBenchmark("browse_load_1e6", browseLoad), 3);
    ms(benchmark::RegisterBenchmark("balance_build_1e6", balanceBuild), 5);
    ms(benchmark::RegisterBenchmark("balance_build_unordered_1e6", balanceBuildUnordered), 3);
    ms(benchmark::RegisterBenchmark("mirrored_insert_without_balance_1e6", mirroredInsert, false), 100);
    ms(benchmark::RegisterBenchmark("mirrored_insert_with_balance_1e6", mirroredInsert, true), 100);
    ms(benchmark::RegisterBenchmark("mirrored_update_with_balance_1e6", mirroredUpdate), 100);
    benchmark::RegisterBenchmark("screen_of_40_balance_texts_1e6", screenOfTexts)->Unit(benchmark::kMicrosecond)->UseRealTime();
}

void printSummary()
{
    using bench::measuredRatio;
    using bench::printRatio;
    std::printf("\nRatios measured in this run\n");
    printRatio("every balance made / BrowseSet load, 10^6", measuredRatio("balance_build_1e6", "browse_load_1e6"), 1);
    printRatio("every balance made, rows not in key order / load, 10^6",
               measuredRatio("balance_build_unordered_1e6", "browse_load_1e6"), 1);
    printRatio("mirrored insert with balance / every balance made, 10^6",
               measuredRatio("mirrored_insert_with_balance_1e6", "balance_build_1e6"), 0.1);
    printRatio("mirrored change of amount / every balance made, 10^6",
               measuredRatio("mirrored_update_with_balance_1e6", "balance_build_1e6"), 0.1);
    const double build = measured("balance_build_1e6");
    const double share = measured("mirrored_insert_with_balance_1e6") - measured("mirrored_insert_without_balance_1e6");
    std::printf("  %-62s %7.3f\n", "the balance's own share of a mirrored insert / every balance made",
                build > 0 ? share / build : -1);
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    registerAll();
    bench::CollectingReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    printSummary();
    g_journal.reset();
    benchmark::Shutdown();
    return 0;
}
