// The data layer against a realistic company database of 10^3, 10^5 and 10^6 journal entries.
// Every figure is a ratio between two measurements of this run, printed at the end with its goal.
#include "core/KeyGeneration.h"
#include "platform/db/BrowseSet.h"
#include "platform/db/Database.h"
#include "platform/db/RecordSet.h"
#include "platform/db/SchemaCatalog.h"
#include "support/BareStatement.h"
#include "support/CompanyData.h"
#include "support/MariaDbCompany.h"
#include "support/RunFigures.h"
#include "support/RunStalls.h"
#include "support/StallWatch.h"

#include <benchmark/benchmark.h>
#include <malloc.h>
#include <mysql.h>
#include <sqlite3.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDate>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <cstdio>
#include <fstream>
#include <map>

using namespace parvela;
using namespace parvela::bench;

namespace {

// Measures the data layer's loading, sorting, key generation and single-entry apply on cached
// generated company files, each against a reference timed in the same run. registerAll sets the
// order and fixed iteration counts, CollectingReporter keeps the times, and printSummary turns
// pairs of them into ratios through measuredRatio. Side figures such as bytes, row counts and
// generation times go into g_figures, and each iteration overwrites them, so the last one is
// printed. MariaDB benchmarks skip with an error when no server is reachable, and the event-loop
// load adds its figures to the two RunStalls.
const QString BrowseSql = QStringLiteral("SELECT * FROM DIARIO ORDER BY ID_DIARIO DESC");

// Keys are a figure name plus the tag of the entry count, e.g. "rows_1e6"; being a std::map, the
// final listing comes out sorted by name.
std::map<std::string, double> g_figures;   // bytes and counts
RunStalls g_mariaDbLoadStalls;             // every load from the event loop at 10^6
RunStalls g_mariaDbOpenHolds;              // what open() itself took of those loads

// Any count other than 1000 or 100000 is tagged "1e6", so only the three registered sizes get a
// tag that matches their count.
std::string tag(int entries)
{
    return entries == 1000 ? "1e3" : entries == 100000 ? "1e5" : "1e6";
}

// The second field of /proc/self/statm is the resident size in pages, e.g. 25000 pages × 4096
// bytes = 102400000 bytes; if the file cannot be read both fields stay 0 and the result is 0.
double residentBytes()
{
    std::ifstream statm("/proc/self/statm");
    long size = 0, resident = 0;
    statm >> size >> resident;
    return double(resident) * double(sysconf(_SC_PAGESIZE));
}

std::unique_ptr<db::Database> openCompany(int entries)
{
    return db::Database::open(db::ConnectionSpec::sqliteFile(sqliteCompanyFile(entries)));
}

// ---- loading ----------------------------------------------------------------------------------

// The reference: step the same statement and touch every column, as little as a reader can do.
void stepLoop(benchmark::State &state, int entries)
{
    auto database = openCompany(entries);
    BareStatement statement(database->sqliteHandle(), BrowseSql);
    for (auto _ : state) {
        // The bytes and rows of the last pass are the denominators of the store-bytes and RSS
        // ratios in printSummary.
        const RowsRead read = statement.readEveryRow();
        g_figures["data_bytes_" + tag(entries)] = double(read.bytes);
        g_figures["rows_" + tag(entries)] = double(read.rows);
    }
}

void browseLoad(benchmark::State &state, int entries)
{
    auto database = openCompany(entries);
    for (auto _ : state) {
        // Returns freed heap to the system before the baseline, so that memory freed by the
        // previous iteration's set does not hide this load's growth.
        malloc_trim(0);
        const double before = residentBytes();
        {
            db::BrowseSet set(*database);
            set.open(BrowseSql);
            set.ensureLoaded();
            // Reading /proc and the set's own byte count is kept out of the time; the set's
            // destruction at the closing brace comes after ResumeTiming and so is timed.
            state.PauseTiming();
            g_figures["rss_delta_" + tag(entries)] = residentBytes() - before;
            g_figures["store_bytes_" + tag(entries)] = double(set.memoryBytes());
            g_figures["loaded_" + tag(entries)] = set.recordCount();
            state.ResumeTiming();
        }
    }
}

// The load as the list window sees it: slices from the event loop until the set says it is done.
void browseLoadSliced(benchmark::State &state, int entries)
{
    auto database = openCompany(entries);
    for (auto _ : state) {
        db::BrowseSet set(*database);
        bool done = false;
        // Connected before open() so that a loadFinished sent during open() itself is still
        // caught.
        QObject::connect(&set, &db::BrowseSet::loadFinished, [&done] { done = true; });
        set.open(BrowseSql);
        // processEvents returns at once when nothing is pending, so this loop spins until the
        // signal sets done.
        while (!done)
            QCoreApplication::processEvents();
    }
}

void sortBy(benchmark::State &state, const QString &column)
{
    auto database = openCompany(1000000);
    db::BrowseSet set(*database);
    set.open(BrowseSql);
    set.ensureLoaded();
    const int c = set.columnIndex(column);
    for (auto _ : state)
        set.sortBy(c, Qt::AscendingOrder);
}

// ---- MariaDB ----------------------------------------------------------------------------------

db::ConnectionSpec mariaDbCompanyOf(int entries)
{
    // Stays -1 unless mariaDbCompany reports a time, so the generation figure is only recorded
    // when it gives one.
    double makingMs = -1;
    const db::ConnectionSpec spec = mariaDbCompany(entries, &makingMs);
    if (makingMs >= 0)
        g_figures["mariadb_generate_ms_" + tag(entries)] = makingMs;
    return spec;
}

// The tightest way to read the same rows: the client library's own loop over an unbuffered
// result, every value's bytes touched, nothing converted.
void mariaDbCApiLoop(benchmark::State &state, int entries)
{
    if (!hasMariaDbServer()) {
        state.SkipWithError("no MariaDB server (make bench starts one)");
        return;
    }
    const db::ConnectionSpec spec = mariaDbCompanyOf(entries);
    MYSQL *handle = mysql_init(nullptr);
    if (!mysql_real_connect(handle, spec.host.toUtf8().constData(), spec.user.toUtf8().constData(),
                            spec.password.toUtf8().constData(), spec.database.toUtf8().constData(), spec.port,
                            nullptr, 0)) {
        // mysql_error is read before mysql_close, because the message belongs to the handle.
        state.SkipWithError(mysql_error(handle));
        mysql_close(handle);
        return;
    }
    mysql_set_character_set(handle, "utf8mb4");
    const QByteArray sql = BrowseSql.toUtf8();
    qint64 rows = 0;
    for (auto _ : state) {
        // Reset per pass so the rows counter reports one full read, not the sum over iterations.
        rows = 0;
        mysql_real_query(handle, sql.constData(), static_cast<unsigned long>(sql.size()));
        // An unbuffered result: rows come from the server as they are fetched, and it has to be
        // freed before the next query on this connection.
        MYSQL_RES *result = mysql_use_result(handle);
        const unsigned columns = mysql_num_fields(result);
        while (MYSQL_ROW row = mysql_fetch_row(result)) {
            const unsigned long *lengths = mysql_fetch_lengths(result);
            for (unsigned c = 0; c < columns; ++c) {
                // Only the pointer and length are kept alive; the value's bytes are not copied or
                // converted.
                benchmark::DoNotOptimize(row[c]);
                benchmark::DoNotOptimize(lengths[c]);
            }
            ++rows;
        }
        mysql_free_result(result);
    }
    mysql_close(handle);
    state.counters["rows"] = double(rows);
}

// The list's load as a window meets it: open() called from the event loop, the rest of the rows
// taken from it, the loop watched from before the open until the last row is in.
void loadOnTheLoop(db::BrowseSet &set)
{
    StallWatch watch;
    QElapsedTimer clock;
    clock.start();
    set.open(BrowseSql);
    // Only open() is timed here; the rows read afterwards are in the stall watch, not in this
    // figure.
    const double openMs = double(clock.nsecsElapsed()) / 1e6;
    // WaitForMoreEvents blocks until events arrive, so the wait for the remaining rows does not
    // spin; isLoading is checked after each batch.
    while (set.isLoading())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    watch.stop();
    g_mariaDbOpenHolds.add(openMs, openMs);
    // The longest single stall is stored with the total watched time of this load.
    g_mariaDbLoadStalls.add(watch.longestMs(), watch.watchedMs());
}

enum class MariaDbLoad { Whole, Bound, OnTheLoop };

// Whole: open() and ensureLoaded() at once. A search binds its values.
void mariaDbLoad(benchmark::State &state, int entries, MariaDbLoad how)
{
    if (!hasMariaDbServer()) {
        state.SkipWithError("no MariaDB server (make bench starts one)");
        return;
    }
    auto database = db::Database::open(mariaDbCompanyOf(entries));
    db::SchemaCatalog catalog(*database);
    const char *figure = how == MariaDbLoad::Whole   ? "mariadb_loaded_"
                         : how == MariaDbLoad::Bound ? "mariadb_loaded_bound_"
                                                     : "mariadb_loaded_on_the_loop_";
    for (auto _ : state) {
        db::BrowseSet set(*database);
        // The catalog is given before open() is called on every path below.
        set.setCatalog(&catalog);
        if (how == MariaDbLoad::OnTheLoop) {
            loadOnTheLoop(set);
        } else {
            if (how == MariaDbLoad::Bound)
                set.open(QStringLiteral("SELECT * FROM DIARIO WHERE ID_DIARIO LIKE ? ORDER BY ID_DIARIO DESC"), {"%"});
            else
                set.open(BrowseSql);
            set.ensureLoaded();
        }
        // The loaded count lets the summary's figures show that each mode loaded the same number
        // of rows.
        g_figures[figure + tag(entries)] = set.recordCount();
    }
}

// ---- keys and one apply -----------------------------------------------------------------------

// The next key of a day and of the whole column, as the program makes them.
QString dayKey(db::Database &database, const QDate &day)
{
    // The pattern is the day's six digits and a wildcard, e.g. 2025-12-31 gives "251231%", so only
    // that day's keys are looked at.
    return NextKeyValue(QStringLiteral("DIARIO"), QStringLiteral("ID_DIARIO"),
                        day.toString(QStringLiteral("yyMMdd")) + QLatin1Char('%'), database);
}

void dayKeyQuery(benchmark::State &state, int entries)
{
    auto database = openCompany(entries);
    const QDate lastDay(2025, 12, 31);
    for (auto _ : state)
        benchmark::DoNotOptimize(dayKey(*database, lastDay));
    // Checked once after timing: 1 when a key came back for the last day, 0 when it was empty.
    g_figures["day_key_found_" + tag(entries)] = dayKey(*database, lastDay).isEmpty() ? 0 : 1;
}

void columnKeyQuery(benchmark::State &state, int entries)
{
    auto database = openCompany(entries);
    for (auto _ : state)
        benchmark::DoNotOptimize(NextKeyValue(QStringLiteral("DIARIO"), QStringLiteral("ID_DIARIO"), QString(), *database));
}

// One journal entry saved as the list saves it: the day's next key, then the insert applied in a
// transaction. Works on a copy of the cached file.
void applyInsert(benchmark::State &state, int entries)
{
    QTemporaryDir dir;
    const QString copy = dir.filePath(QStringLiteral("DB.mdb"));
    // Working on a copy keeps the inserts out of the cached file; the temporary directory and the
    // copy go away when the function returns.
    QFile::copy(sqliteCompanyFile(entries), copy);
    auto database = db::Database::open(db::ConnectionSpec::sqliteFile(copy));
    db::SchemaCatalog catalog(*database);
    db::RecordSet journal(*database, catalog, QStringLiteral("DIARIO"));
    // Opened with no rows loaded, so each iteration only inserts and applies.
    journal.openEmpty();
    const QDate today(2026, 1, 2);
    for (auto _ : state) {
        const QString next = dayKey(*database, today);
        journal.insert();
        journal.setValue(QStringLiteral("ID_DIARIO"),
                         next.isEmpty() ? today.toString(QStringLiteral("yyMMdd")) + QStringLiteral("0001") : next);
        journal.setValue(QStringLiteral("Fecha"), today);
        journal.setValue(QStringLiteral("Importe"), -12.34);
        journal.setValue(QStringLiteral("ID_REMITENTES"), QStringLiteral("000001"));
        journal.setValue(QStringLiteral("REMITENTESNombre"), QString::fromUtf8(CompanyData::thirdPartyName(1)));
        journal.setValue(QStringLiteral("ID_CONCEPTOS"), 8);
        journal.setValue(QStringLiteral("ID_CONCEPTOS_BASE"), QStringLiteral("-"));
        journal.setValue(QStringLiteral("CONCEPTOSConcepto"), QString::fromUtf8(CompanyData::conceptName(8)));
        journal.setValue(QStringLiteral("ID_CUENTAS"), QStringLiteral("Caja"));
        if (!journal.applyUpdates().applied)
            state.SkipWithError("the apply failed");
    }
}

void generate(benchmark::State &state, int entries)
{
    // Generation happens once and is cached; this records how long it took when it ran.
    for (auto _ : state) {
        // Checked before sqliteCompanyFile, which makes the file when it is not cached, so the
        // time is only recorded when this call had to generate it.
        const bool cached = QFile::exists(benchCacheDir() + QStringLiteral("/company-%1.mdb").arg(entries));
        QElapsedTimer clock;
        clock.start();
        const QString path = sqliteCompanyFile(entries);
        if (!cached)
            g_figures["generate_ms_" + tag(entries)] = double(clock.elapsed());
        benchmark::DoNotOptimize(path);
    }
}

void registerAll()
{
    const auto ms = [](benchmark::internal::Benchmark *b, int iterations) {
        b->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(iterations);
    };
    // Registered first with one iteration each, so the files exist before the benchmarks that open
    // them run in registration order.
    for (int n : {1000, 100000, 1000000})
        ms(benchmark::RegisterBenchmark(("generate_" + tag(n)).c_str(), generate, n), 1);
    for (int n : {100000, 1000000}) {
        ms(benchmark::RegisterBenchmark(("sqlite_step_loop_" + tag(n)).c_str(), stepLoop, n), 3);
        ms(benchmark::RegisterBenchmark(("browse_load_" + tag(n)).c_str(), browseLoad, n), 3);
    }
    ms(benchmark::RegisterBenchmark("browse_load_sliced_1e6", browseLoadSliced, 1000000), 2);
    ms(benchmark::RegisterBenchmark("sort_by_amount_1e6", sortBy, QStringLiteral("Importe")), 3);
    ms(benchmark::RegisterBenchmark("sort_by_date_1e6", sortBy, QStringLiteral("Fecha")), 3);
    ms(benchmark::RegisterBenchmark("mariadb_c_api_use_result_1e6", mariaDbCApiLoop, 1000000), 3);
    ms(benchmark::RegisterBenchmark("mariadb_browse_load_1e6", mariaDbLoad, 1000000, MariaDbLoad::Whole), 3);
    ms(benchmark::RegisterBenchmark("mariadb_browse_load_bound_1e6", mariaDbLoad, 1000000, MariaDbLoad::Bound), 2);
    ms(benchmark::RegisterBenchmark("mariadb_browse_load_on_the_loop_1e6", mariaDbLoad, 1000000, MariaDbLoad::OnTheLoop), 3);
    for (int n : {1000, 1000000}) {
        // No fixed iteration count here: the library chooses it, in microseconds.
        benchmark::RegisterBenchmark(("day_key_" + tag(n)).c_str(), dayKeyQuery, n)->Unit(benchmark::kMicrosecond)->UseRealTime();
        benchmark::RegisterBenchmark(("column_key_" + tag(n)).c_str(), columnKeyQuery, n)->Unit(benchmark::kMicrosecond)->UseRealTime();
        benchmark::RegisterBenchmark(("apply_insert_" + tag(n)).c_str(), applyInsert, n)
            ->Unit(benchmark::kMicrosecond)->UseRealTime()->Iterations(500);
    }
}

void printSummary()
{
    std::printf("\nRatios measured in this run\n");
    // The last argument is the goal printed beside the ratio.
    printRatio("BrowseSet load / sqlite3_step loop, 10^6", measuredRatio("browse_load_1e6", "sqlite_step_loop_1e6"), 2);
    printRatio("BrowseSet load / sqlite3_step loop, 10^5", measuredRatio("browse_load_1e5", "sqlite_step_loop_1e5"), 2);
    printRatio("sliced load (event loop) / sqlite3_step loop, 10^6",
               measuredRatio("browse_load_sliced_1e6", "sqlite_step_loop_1e6"), 2);
    printRatio("loaded set bytes (own count) / rows' data bytes, 10^6",
               ratioOf(g_figures, "store_bytes_1e6", "data_bytes_1e6"), 2);
    printRatio("RSS growth of the load / rows' data bytes, 10^6", ratioOf(g_figures, "rss_delta_1e6", "data_bytes_1e6"), 2);
    printRatio("sort by amount / load, 10^6", measuredRatio("sort_by_amount_1e6", "browse_load_1e6"), 1);
    printRatio("sort by date / load, 10^6", measuredRatio("sort_by_date_1e6", "browse_load_1e6"), 1);
    printRatio("MariaDB BrowseSet load / C API loop over mysql_use_result, 10^6",
               measuredRatio("mariadb_browse_load_1e6", "mariadb_c_api_use_result_1e6"), 2);
    printRatio("MariaDB BrowseSet load with a bound value / C API loop, 10^6",
               measuredRatio("mariadb_browse_load_bound_1e6", "mariadb_c_api_use_result_1e6"), 2);
    printRatio("MariaDB load from the event loop / C API loop, 10^6",
               measuredRatio("mariadb_browse_load_on_the_loop_1e6", "mariadb_c_api_use_result_1e6"), 2);
    // Empty when the on-the-loop benchmark was skipped for lack of a server, so both lines are
    // left out then.
    if (!g_mariaDbOpenHolds.empty()) {
        g_mariaDbOpenHolds.print("MariaDB open() of the journal at 10^6, ms", 50);
        g_mariaDbLoadStalls.print("longest event-loop stall of the MariaDB journal load at 10^6 (open included), ms", 50);
    }
    printRatio("day key query 10^6 / 10^3", measuredRatio("day_key_1e6", "day_key_1e3"), 2);
    printRatio("whole-column key query 10^6 / 10^3", measuredRatio("column_key_1e6", "column_key_1e3"), 2);
    printRatio("RecordSet apply of one entry 10^6 / 10^3", measuredRatio("apply_insert_1e6", "apply_insert_1e3"), 2);
    std::printf("\nFigures\n");
    // Printed without decimals, since the figures are bytes, counts and whole milliseconds.
    for (const auto &[name, value] : g_figures)
        std::printf("  %-40s %.0f\n", name.c_str(), value);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    registerAll();
    CollectingReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    // The summary runs after Shutdown; the times it reads are those the reporter collected during
    // the run.
    printSummary();
    return 0;
}
