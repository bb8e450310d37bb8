// The first start after the text-index upgrade on a company of 10^6 entries: the delivered upgrade
// scripts run as the main window runs them at start-up, under a shown splash. The longest stall of
// the event loop meanwhile (beside the idle loop's figure), and the company file's size once
// upgraded against its size before, without the index.
#include "platform/db/Database.h"
#include "shell/DatabaseMaintenance.h"
#include "shell/FormSplash.h"
#include "support/CompanyData.h"
#include "support/RunFigures.h"
#include "support/StallWatch.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <cstdio>
#include <map>

using namespace parvela;
using namespace parvela::bench;

namespace {

constexpr int Entries = 1000000;
std::map<std::string, double> g_figures;

void firstStartAfterIndexUpgrade(benchmark::State &state)
{
    for (auto _ : state) {
        state.PauseTiming();
        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("DB.mdb"));
        QFile::copy(sqliteCompanyFile(Entries), path);
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
        g_figures["before"] = double(QFileInfo(path).size());
        auto database = db::Database::open(db::ConnectionSpec::sqliteFile(path));
        TFormSplash splash;
        splash.show();
        FormSplash = &splash;
        QApplication::processEvents();
        state.ResumeTiming();
        StallWatch watch;
        UpgradeDatabaseAtStart(*database, [] {}, QDir(deliveredDataFolder()).filePath(QStringLiteral("Version.mdb")));
        watch.stop();
        state.PauseTiming();
        FormSplash = nullptr;
        database->execute(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
        database.reset();
        g_figures["after"] = double(QFileInfo(path).size());
        g_figures["stall"] = std::max(g_figures["stall"], watch.longestMs());
        state.counters["stall_ms"] = watch.longestMs();
        state.counters["before_MB"] = g_figures["before"] / 1e6;
        state.counters["after_MB"] = g_figures["after"] / 1e6;
        state.ResumeTiming();
    }
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RegisterBenchmark("first_start_index_upgrade_1e6", firstStartAfterIndexUpgrade)
        ->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
    CollectingReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    const double idle = StallWatch::idleLoopMs();
    std::printf("\nRatios measured in this run\n");
    printRatio("first start after the index upgrade: longest splash stall, ms", g_figures["stall"], 100);
    printIdleStall(idle);
    printRatio("first start after the index upgrade: file / file without index, 10^6",
               ratioOf(g_figures, "after", "before"), 2);
    return 0;
}
