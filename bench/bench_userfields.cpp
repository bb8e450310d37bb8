// User-defined fields on the journal of 10^6 entries: loading the whole list with ten user
// columns of mixed kinds against the same list without them, and adding a column through the
// settings' field definitions against the bare ALTER TABLE on SQLite. Every figure is a ratio
// between two measurements of this run.
#include "core/DataModuleMain.h"
#include "core/SettingsAccess.h"
#include "ledgers/listwindow/QvDBFormList.h"
#include "ledgers/settings/UserFieldSchema.h"
#include "platform/db/BrowseSet.h"
#include "platform/db/Database.h"
#include "support/BareStatement.h"
#include "support/CompanyCopy.h"
#include "support/CompanyData.h"
#include "support/JournalWindow.h"
#include "support/RunFigures.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>
#include <cstdio>

using namespace parvela;
using namespace parvela::bench;

namespace {

// Every benchmark here works on a company copy with this many journal entries.
constexpr int Entries = 1000000;

// Ten columns of the seven kinds, filled on every entry.
void addTenUserColumns(db::Database &database)
{
    // Pairs of column name and kind: ten pairs in all, covering seven distinct kinds.
    const QList<QPair<QString, QString>> columns{
        {"Nota", "Texto"},   {"Ref", "Texto"},    {"Hecho", "Sí/No"},  {"Revisado", "Fecha"}, {"Peso", "Número"},
        {"Coste", "Número"}, {"Foto", "Imagen"},  {"Web", "Enlace"},   {"Comentario", "Memo"}, {"Lote", "Texto"}};
    for (const auto &[column, kind] : columns) {
        userfields::FieldDefinition field;
        field.table = QStringLiteral("DIARIO");
        field.column = column;
        field.kind = kind;
        field.caption = column;
        // Each definition adds its column to DIARIO; the rows are filled afterwards by the single
        // statement below.
        userfields::addField(database, field);
    }
    // One UPDATE fills all ten columns on every row, so the user-column runs read real values
    // rather than NULL. For a ten-character ID_DIARIO, Ref takes its first six characters and Lote
    // is L followed by the last four.
    database.execute(QStringLiteral(
        "UPDATE DIARIO SET Nota = 'revisar', Ref = substr(ID_DIARIO, 1, 6), Hecho = 1, Revisado = Fecha, "
        "Peso = 1.5, Coste = Importe / 2, Foto = 'fotos/ticket.jpg', Web = 'https://example.org', "
        "Comentario = 'observación larga del apunte', Lote = 'L' || substr(ID_DIARIO, 7)"));
}


// The company copy and the window are built before the loop, so only the refresh and load are
// timed. Each iteration reloads the whole list.
void loadList(benchmark::State &state, bool userColumns)
{
    CompanyCopy company(Entries);
    if (userColumns)
        addTenUserColumns(*company.database);
    JournalWindow list(company.context());
    // The window is shown before the loop, so showing it stays out of the timing.
    list.show();
    for (auto _ : state) {
        list.ActionRefrescarExecute();
        // The row count is read only after ensureLoaded returns.
        list.browseSet()->ensureLoaded();
        benchmark::DoNotOptimize(list.browseSet()->rowCount());
    }
    // Records the column count, so the report shows whether the ten user columns reached the list.
    state.counters["columns"] = list.browseSet()->columnCount();
}

void listWithoutUserColumns(benchmark::State &state) { loadList(state, false); }
void listWithUserColumns(benchmark::State &state) { loadList(state, true); }

// What the rows themselves cost: the list's statement read by a bare step loop, with the ten user
// columns and without. The list's own ratio is read beside this one.
void bareRows(benchmark::State &state, bool userColumns)
{
    CompanyCopy company(Entries);
    if (userColumns)
        addTenUserColumns(*company.database);
    // Reads the same statement on its own read-only connection to the copied file, alongside the
    // copy's open database.
    BareStatement statement(company.path, JournalMasterSql);
    qint64 rows = 0;
    for (auto _ : state)
        rows = statement.readEveryRow().rows;
    state.counters["rows"] = double(rows);
}

void bareRowsWithoutUserColumns(benchmark::State &state) { bareRows(state, false); }
void bareRowsWithUserColumns(benchmark::State &state) { bareRows(state, true); }

// ---- adding a column ---------------------------------------------------------------------------------

void addColumnThroughDefinitions(benchmark::State &state)
{
    CompanyCopy company(Entries);
    // Added columns are numbered Extra1, Extra2 and so on, so each of the 20 iterations adds a
    // column with a new name.
    int n = 0;
    for (auto _ : state) {
        userfields::FieldDefinition field;
        field.table = QStringLiteral("DIARIO");
        field.column = QStringLiteral("Extra%1").arg(++n);
        // The kind here is Memo, against TEXT in the bare ALTER TABLE.
        field.kind = QStringLiteral("Memo");
        field.caption = field.column;
        userfields::addField(*company.database, field);
    }
}

void bareAddColumn(benchmark::State &state)
{
    CompanyCopy company(Entries);
    // The copy's own connection is closed, so the raw handle below is the only one on the file.
    company.database->close();
    sqlite3 *handle = nullptr;
    sqlite3_open(company.path.toUtf8().constData(), &handle);
    int n = 0;
    for (auto _ : state) {
        // Uses the same naming as the definitions benchmark, so both add Extra1 to Extra20 to the
        // same kind of copy.
        const QByteArray sql = QStringLiteral("ALTER TABLE DIARIO ADD COLUMN Extra%1 TEXT").arg(++n).toUtf8();
        sqlite3_exec(handle, sql.constData(), nullptr, nullptr, nullptr);
    }
    sqlite3_close(handle);
}

} // namespace

int main(int argc, char **argv)
{
    // Set before QApplication is created, so the journal window can be shown without a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // Every settings lookup returns an empty QVariant for as long as settings lives, which is
    // until main returns.
    const auto settings = SettingsSourceHook().replaceFor([](const QString &) { return QVariant(); });
    benchmark::Initialize(&argc, argv);
    // List loads and bare reads run three times, column additions twenty times, all reported in
    // milliseconds.
    benchmark::RegisterBenchmark("list_load_plain_1e6", listWithoutUserColumns)->Unit(benchmark::kMillisecond)->Iterations(3);
    benchmark::RegisterBenchmark("list_load_user_columns_1e6", listWithUserColumns)->Unit(benchmark::kMillisecond)->Iterations(3);
    benchmark::RegisterBenchmark("bare_rows_plain_1e6", bareRowsWithoutUserColumns)->Unit(benchmark::kMillisecond)->Iterations(3);
    benchmark::RegisterBenchmark("bare_rows_user_columns_1e6", bareRowsWithUserColumns)->Unit(benchmark::kMillisecond)->Iterations(3);
    benchmark::RegisterBenchmark("add_column_definitions_1e6", addColumnThroughDefinitions)->Unit(benchmark::kMillisecond)->Iterations(20);
    benchmark::RegisterBenchmark("add_column_bare_sqlite_1e6", bareAddColumn)->Unit(benchmark::kMillisecond)->Iterations(20);
    CollectingReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    std::printf("\nRatios measured in this run\n");
    printRatio("list with ten user columns / without, 10^6", measuredRatio("list_load_user_columns_1e6", "list_load_plain_1e6"), 1.5);
    // Printed with no goal: it shows what the extra columns cost in the rows alone, to read beside
    // the list's ratio.
    std::printf("  %-62s %8.3f  (no goal: the rows themselves)\n", "  bare step loop over the same statement, with / without, 10^6",
                measuredRatio("bare_rows_user_columns_1e6", "bare_rows_plain_1e6"));
    printRatio("adding a column through its definition / bare ALTER TABLE, 10^6",
               measuredRatio("add_column_definitions_1e6", "add_column_bare_sqlite_1e6"), 2);
    return 0;
}
