// The list window over a company of 10^3 and 10^6 journal entries: the first screen of "every
// row", the search as the user types, and saving one entry. Every figure is a ratio between two
// measurements of this run, printed at the end with its goal.
#include "core/DataModuleMain.h"
#include "core/SettingsAccess.h"
#include "ledgers/search/BrowseSearchDataSet.h"
#include "ledgers/listwindow/QvDBFormList.h"
#include "ledgers/search/SearchConditions.h"
#include "platform/db/BrowseSet.h"
#include "platform/db/Database.h"
#include "platform/db/SchemaCatalog.h"
#include "platform/ui/DataGrid.h"
#include "support/CompanyData.h"
#include "support/RunFigures.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <QApplication>
#include <QFile>
#include <QLineEdit>
#include <QTemporaryDir>
#include <cstdio>

using namespace parvela;
using namespace parvela::bench;

namespace {

const QString MasterSql = QStringLiteral("SELECT * FROM DIARIO\nORDER BY ID_DIARIO DESC\n");
const QString SearchText = QStringLiteral("gasolin");

std::string tag(int entries)
{
    return entries == 1000 ? "1e3" : "1e6";
}

// A company file of its own for a run that writes (the cached one is never written).
struct CompanyCopy {
    explicit CompanyCopy(int entries)
    {
        const QString path = folder.filePath(QStringLiteral("DB.mdb"));
        QFile::copy(sqliteCompanyFile(entries), path);
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
        database = db::Database::open(db::ConnectionSpec::sqliteFile(path));
        module.setConnection(database.get());
        module.setDataDir(folder.path());
        DataModuleMain = &module;
    }
    ~CompanyCopy() { DataModuleMain = nullptr; }
    WindowContext context() { return {database.get(), nullptr, folder.path(), nullptr, &module}; }
    QTemporaryDir folder;
    std::unique_ptr<db::Database> database;
    TDataModuleMain module;
};

// The journal as a list shows it, with a record window of one bound field that the person
// confirms at once.
class JournalList : public TQvDBFormList {
public:
    explicit JournalList(const WindowContext &context) : TQvDBFormList(context)
    {
        setObjectName(QStringLiteral("QvDBFormListDiario"));
        MainTable = QStringLiteral("DIARIO");
        KeyFieldName = QStringLiteral("ID_DIARIO");
        InitialKey = QStringLiteral("2501010001");
        MasterSql = ::MasterSql;
        RecordForm = new TQvDBForm(context, this);
        BindRecordFormDataSources();
        SetTitle(QStringLiteral("Mi diario contable"));
        RecordFormRunner = [this](TQvDBForm &) {
            ClientDataSetMaster->setValue(QStringLiteral("CONCEPTOSConcepto"), QStringLiteral("Entrada de prueba"));
            ClientDataSetMaster->setValue(QStringLiteral("Importe"), -12.5);
            return int(QDialog::Accepted);
        };
        resize(845, 367);
    }
};

bool g_showAll = false;

// ---- the first screen of every row ----------------------------------------------------------------

void browseFirstSlice(benchmark::State &state)
{
    CompanyCopy company(1000000);
    db::SchemaCatalog catalog(*company.database);
    db::BrowseSet set(*company.database);
    set.setCatalog(&catalog);
    for (auto _ : state) {
        set.open(MasterSql);
        benchmark::DoNotOptimize(set.rowCount());
    }
    state.counters["rows"] = set.rowCount();
}

void listFirstScreen(benchmark::State &state)
{
    CompanyCopy company(1000000);
    JournalList list(company.context());
    list.show();
    for (auto _ : state) {
        list.ActionRefrescarExecute();
        list.grid()->viewport()->repaint();
        benchmark::DoNotOptimize(list.browseSet()->rowCount());
    }
    state.counters["rows"] = list.browseSet()->rowCount();
}

// ---- search as the user types -----------------------------------------------------------------------

void bareSearch(benchmark::State &state)
{
    CompanyCopy company(1000000);
    db::BrowseSet set(*company.database);
    set.open(SearchConditions::baseSql(MasterSql) + QStringLiteral(" WHERE 1 = 0"));
    BrowseSearchDataSet dataSet(set, *company.database);
    QList<SearchField> fields;
    for (const SearchField &field : dataSet.searchFields()) {
        if (field.isListedByDefault())
            fields.append(field);
    }
    const SearchStatement statement = SearchConditions(QStringLiteral("MSACCESS"), company.database->dialect())
                                          .build(SearchConditions::baseSql(MasterSql), fields, SearchText);
    sqlite3 *handle = company.database->sqliteHandle();
    const QByteArray sql = statement.sql.toUtf8();
    for (auto _ : state) {
        sqlite3_stmt *prepared = nullptr;
        sqlite3_prepare_v2(handle, sql.constData(), -1, &prepared, nullptr);
        for (int i = 0; i < statement.values.size(); ++i) {
            const QByteArray value = statement.values[i].toString().toUtf8();
            sqlite3_bind_text(prepared, i + 1, value.constData(), int(value.size()), SQLITE_TRANSIENT);
        }
        const int columns = sqlite3_column_count(prepared);
        while (sqlite3_step(prepared) == SQLITE_ROW) {
            for (int c = 0; c < columns; ++c)
                benchmark::DoNotOptimize(sqlite3_column_text(prepared, c));
        }
        sqlite3_finalize(prepared);
    }
}

void listQuickSearch(benchmark::State &state)
{
    CompanyCopy company(1000000);
    JournalList list(company.context());
    list.show();
    list.findChild<QLineEdit *>("cxTextEditSearch")->setText(SearchText);
    for (auto _ : state) {
        list.TimerDelayTimer();
        list.browseSet()->ensureLoaded();
        benchmark::DoNotOptimize(list.browseSet()->rowCount());
    }
    state.counters["rows"] = list.browseSet()->rowCount();
}

// ---- saving one entry -------------------------------------------------------------------------------

void listSaveEntry(benchmark::State &state, int entries)
{
    CompanyCopy company(entries);
    JournalList list(company.context());
    list.show();
    for (auto _ : state)
        list.DataSetInsert1Execute();
}

void registerAll()
{
    const auto ms = [](benchmark::internal::Benchmark *b, int iterations) {
        b->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(iterations);
    };
    ms(benchmark::RegisterBenchmark("browse_first_slice_1e6", browseFirstSlice), 20);
    ms(benchmark::RegisterBenchmark("list_first_screen_1e6", listFirstScreen), 20);
    ms(benchmark::RegisterBenchmark("bare_search_1e6", bareSearch), 3);
    ms(benchmark::RegisterBenchmark("list_quick_search_1e6", listQuickSearch), 3);
    for (int n : {1000, 1000000})
        benchmark::RegisterBenchmark(("list_save_entry_" + tag(n)).c_str(), listSaveEntry, n)
            ->Unit(benchmark::kMicrosecond)->UseRealTime()->Iterations(300);
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const auto settings = SettingsSourceHook().replaceFor([](const QString &column) {
        return column == QLatin1String("VerTodos") ? QVariant(g_showAll) : QVariant();
    });
    benchmark::Initialize(&argc, argv);
    registerAll();
    CollectingReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    std::printf("\nRatios measured in this run\n");
    printRatio("list's first screen of every row / first slice, 10^6", measuredRatio("list_first_screen_1e6", "browse_first_slice_1e6"), 2);
    printRatio("quick search / bare SQLite of its statement, 10^6", measuredRatio("list_quick_search_1e6", "bare_search_1e6"), 2);
    printRatio("saving one entry 10^6 / 10^3", measuredRatio("list_save_entry_1e6", "list_save_entry_1e3"), 2);
    return 0;
}
