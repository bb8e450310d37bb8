// The first start after the text-index upgrade on a company of 10^6 entries: the delivered upgrade
// scripts run as the main window runs them at start-up, under a shown splash; then, with a main
// window shown, the journal's index is filled as the main window fills it (its status bar telling
// how far it has come) while an entry is saved every 200 ms on the window's connection, in a
// transaction of its own as the window saves a record. The longest stall of the event loop in
// each phase, beside the idle loop's figure and, for the fill, beside as many saves made the same
// way once the index is complete (a save waits for the disk, fill or not); the longest save and the
// longest wait for the file in a save and how many waited long (what the fill adds to a save),
// during the fill and after; and the company file's size once the index is complete against its
// size before, without it.
#include "platform/db/Database.h"
#include "platform/db/TransactionGuard.h"
#include "shell/DatabaseMaintenance.h"
#include "shell/FormSplash.h"
#include "shell/JournalIndexFill.h"
#include "support/CompanyData.h"
#include "support/EventTrace.h"
#include "support/RunFigures.h"
#include "support/StallWatch.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QMainWindow>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTimer>
#include <cstdio>
#include <functional>
#include <limits>
#include <map>

using namespace parvela;
using namespace parvela::bench;

namespace {

constexpr int Entries = 1000000;
std::map<std::string, double> g_figures;

// How long the save of one entry took, and how much of it went in waiting for the file (another
// connection's write transaction), in milliseconds.
struct SaveTimes {
    double totalMs = 0;
    double waitedMs = 0;
};

// Saves one entry on the connection in a transaction of its own, as the window saves a record.
SaveTimes saveOneEntry(db::Database &database, int number)
{
    QElapsedTimer took;
    took.start();
    db::TransactionGuard transaction(database);
    SaveTimes times;
    times.waitedMs = double(took.nsecsElapsed()) / 1e6;
    database.execute(QStringLiteral("INSERT INTO DIARIO (ID_DIARIO, Fecha, Importe, CONCEPTOSConcepto) VALUES (?, ?, ?, ?)"),
                     {QStringLiteral("Z%1").arg(number, 9, 10, QLatin1Char('0')), QStringLiteral("2026-01-02 00:00:00"),
                      12.5, QStringLiteral("Entrada guardada durante el llenado")});
    transaction.commit();
    times.totalMs = double(took.nsecsElapsed()) / 1e6;
    return times;
}

// FTS5 reads every row of the journal and compares it with the index: exactly the same rows.
bool indexMatchesTheJournal(db::Database &database)
{
    try {
        database.execute(QStringLiteral("INSERT INTO DIARIO_TEXTO (DIARIO_TEXTO, rank) VALUES ('integrity-check', 1)"));
        return true;
    } catch (const db::DbError &error) {
        std::fprintf(stderr, "%s\n", qPrintable(error.message()));
        return false;
    }
}

// What the window's loop met while entries were saved from it.
struct SavingFigures {
    double stallMs = 0;       // the loop's longest stall
    double longestSaveMs = 0;
    double longestWaitMs = 0;  // for the file, in a save
    int saves = 0;
    int longWaits = 0;  // saves that waited over LongWaitMs for the file
};

// A wait for the file longer than the loop's own hiccups mostly are on a busy machine: a save that
// waited for another connection's transaction.
constexpr double LongWaitMs = 20;

// Saves an entry every 200 ms from the window's loop, from `begin` on, until the loop is quit (at
// the latest after `most` saves).
SavingFigures saveFromTheLoop(db::Database &database, int &numbered, int most, const std::function<void(QEventLoop &)> &begin)
{
    SavingFigures figures;
    QEventLoop loop;
    QTimer saver;
    saver.setInterval(200);
    QObject::connect(&saver, &QTimer::timeout, [&] {
        const SaveTimes times = saveOneEntry(database, ++numbered);
        figures.longestSaveMs = std::max(figures.longestSaveMs, times.totalMs);
        figures.longestWaitMs = std::max(figures.longestWaitMs, times.waitedMs);
        figures.longWaits += times.waitedMs > LongWaitMs ? 1 : 0;
        if (++figures.saves >= most)
            loop.quit();
    });
    StallWatch watch;
    begin(loop);
    saver.start();
    loop.exec();
    watch.stop();
    figures.stallMs = watch.longestMs();
    return figures;
}

// The main window's part of the start: the index filled while the window answers and entries are
// saved; then, for reference, as many entries saved the same way with the index complete. Returns
// the longest stall during the fill; the other figures go into g_figures.
double fillWithTheWindowShown(db::Database &database)
{
    QMainWindow window;
    auto *status = new QLabel;
    window.statusBar()->addPermanentWidget(status, 1);
    window.resize(1200, 800);
    window.show();
    JournalIndexFill fill(database, status);
    int numbered = 0;
    QElapsedTimer took;
    took.start();
    const SavingFigures during = saveFromTheLoop(database, numbered, std::numeric_limits<int>::max(), [&](QEventLoop &loop) {
        QObject::connect(&fill, &JournalIndexFill::ended, &loop, &QEventLoop::quit);
        fill.start();
        if (!fill.isFilling())
            QTimer::singleShot(0, &loop, &QEventLoop::quit);
    });
    g_figures["fill_s"] = double(took.elapsed()) / 1000;
    g_figures["saves"] = during.saves;
    g_figures["save_during_fill"] = during.longestSaveMs;
    g_figures["wait_during_fill"] = during.longestWaitMs;
    g_figures["long_waits_during_fill"] = during.longWaits;
    const SavingFigures after = saveFromTheLoop(database, numbered, std::max(during.saves, 1), [](QEventLoop &) {});
    g_figures["stall_after_fill"] = after.stallMs;
    g_figures["save_after_fill"] = after.longestSaveMs;
    g_figures["wait_after_fill"] = after.longestWaitMs;
    g_figures["long_waits_after_fill"] = after.longWaits;
    return during.stallMs;
}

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
        auto splash = std::make_unique<TFormSplash>();
        splash->show();
        FormSplash = splash.get();
        QApplication::processEvents();
        state.ResumeTiming();
        QElapsedTimer upgrading;
        upgrading.start();
        StallWatch watch;
        UpgradeDatabaseAtStart(*database, [] {}, QDir(deliveredDataFolder()).filePath(QStringLiteral("Version.mdb")));
        watch.stop();
        g_figures["upgrade_s"] = double(upgrading.elapsed()) / 1000;
        FormSplash = nullptr;
        splash.reset();
        g_figures["splash_stall"] = watch.longestMs();
        g_figures["fill_stall"] = fillWithTheWindowShown(*database);
        state.PauseTiming();
        g_figures["index_sound"] = indexMatchesTheJournal(*database) ? 1 : 0;
        database->execute(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
        database.reset();
        g_figures["after"] = double(QFileInfo(path).size());
        state.counters["splash_stall_ms"] = g_figures["splash_stall"];
        state.counters["fill_stall_ms"] = g_figures["fill_stall"];
        state.counters["upgrade_s"] = g_figures["upgrade_s"];
        state.counters["fill_s"] = g_figures["fill_s"];
        state.counters["before_MB"] = g_figures["before"] / 1e6;
        state.counters["after_MB"] = g_figures["after"] / 1e6;
        state.ResumeTiming();
    }
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    TracedApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RegisterBenchmark("first_start_index_upgrade_1e6", firstStartAfterIndexUpgrade)
        ->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
    CollectingReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    const double idle = StallWatch::idleLoopMs();
    std::printf("\nRatios measured in this run\n");
    printRatio("first start after the index upgrade: longest splash stall, ms", g_figures["splash_stall"], 100);
    printIdleStall(idle);
    printRatio("index filled with the main window shown: longest stall, ms", g_figures["fill_stall"], 50);
    printIdleStall(idle);
    std::printf("  %-62s %7.1f\n", "  (the same saves once the index is complete: longest stall, ms)", g_figures["stall_after_fill"]);
    std::printf("  %-62s %7.1f\n", "  the upgrade under the splash took, s", g_figures["upgrade_s"]);
    std::printf("  %-62s %7.1f\n", "  the fill with the window shown took, s", g_figures["fill_s"]);
    std::printf("  %-62s %7.0f\n", "  entries saved during the fill", g_figures["saves"]);
    std::printf("  %-62s %7.1f\n", "  longest save of one entry during the fill, ms", g_figures["save_during_fill"]);
    std::printf("  %-62s %7.1f\n", "  longest of as many saves once the index is complete, ms", g_figures["save_after_fill"]);
    std::printf("  %-62s %7.1f\n", "  longest wait for the file in a save during the fill, ms", g_figures["wait_during_fill"]);
    std::printf("  %-62s %7.1f\n", "  longest wait for the file in a save once complete, ms", g_figures["wait_after_fill"]);
    std::printf("  %-62s %7.0f\n", "  saves that waited over 20 ms for the file during the fill", g_figures["long_waits_during_fill"]);
    std::printf("  %-62s %7.0f\n", "  saves that waited over 20 ms for the file once complete", g_figures["long_waits_after_fill"]);
    std::printf("  %-62s %7s\n", "  the index holds exactly the journal's rows afterwards",
                g_figures["index_sound"] > 0 ? "yes" : "NO");
    printRatio("first start after the index upgrade: file / file without index, 10^6",
               ratioOf(g_figures, "after", "before"), 2);
    return 0;
}
