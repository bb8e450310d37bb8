// The report window preparing the journal report (30) on a company of 10^5 entries (or
// PARVELA_BENCH_REPORT_ENTRIES), as a person opens it: the real window with its ribbon and page
// preview, the delivered template, the settings bound as the program binds them; on SQLite, and
// on MariaDB when PARVELA_TEST_MARIADB names a server (make bench starts one). Measured while
// events keep arriving: the longest stall while the pages are made (beside an idle loop's), how
// soon Esc closes the window and ends the preparation, and the bytes the prepared pages hold
// against the bytes of the rows they show.
#include "core/ApplicationContext.h"
#include "platform/db/Database.h"
#include "platform/report/ReportEngine.h"
#include "platform/script/SqlQueryDataSet.h"
#include "reports/FormPreview.h"
#include "support/CompanyData.h"
#include "support/EventLoopProbe.h"
#include "support/EventTrace.h"
#include "support/JournalTemplate.h"
#include "support/MariaDbCompany.h"
#include "support/RunFigures.h"
#include "support/RunStalls.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QKeyEvent>
#include <QTemporaryDir>
#include <QTimer>
#include <cstdio>

using namespace parvela;
using namespace parvela::bench;

namespace {

// The program as the report window sees it: the company database and the data folder. On SQLite
// the company has every upgrade applied, as the program's start leaves it.
class Company : public ApplicationContext {
public:
    explicit Company(db::Engine engine)
    {
        if (engine == db::Engine::MariaDb) {
            m_database = db::Database::open(mariaDbCompany(reportEntries()));
        } else {
            const QString copy = m_dir.filePath(QStringLiteral("DB.mdb"));
            QFile::copy(sqliteCurrentCompanyFile(reportEntries()), copy);
            m_database = db::Database::open(db::ConnectionSpec::sqliteFile(copy));
        }
        m_settings.setSqlText(QStringLiteral("SELECT * FROM configuracion"));
        QDir(m_dir.path()).mkpath(QStringLiteral("INFORMES"));
        QFile file(templatePath());
        if (!file.open(QIODevice::WriteOnly) || file.write(journalTemplateXml()) < 0)
            qFatal("cannot write the journal template");
    }
    ~Company() override { InstallApplicationContext(nullptr); }
    // The windows made from now on see this company.
    void install() { InstallApplicationContext(this); }
    QString templatePath() const { return m_dir.filePath(QStringLiteral("INFORMES/30.fr3")); }
    QObject *settings() { return &m_settings; }

    QWidget *mainWindow() override { return nullptr; }
    db::Database *database() const override { return m_database.get(); }
    SettingsRow *settingsRow() const override { return nullptr; }
    QString dataDir() const override { return m_dir.path(); }
    QString addressBookSql() const override { return QString(); }
    void languageNameChanged(const QString &) override {}
    void languageCodeChanged(const QString &) override {}

private:
    QTemporaryDir m_dir;
    std::unique_ptr<db::Database> m_database;
    script::SqlQueryDataSet m_settings{[this] { return m_database.get(); }};
};

Company &company(db::Engine engine)
{
    static Company sqlite(db::Engine::Sqlite);
    if (engine == db::Engine::Sqlite)
        return sqlite;
    static Company mariaDb(db::Engine::MariaDb);
    return mariaDb;
}

std::string engineName(db::Engine engine)
{
    return engine == db::Engine::MariaDb ? "mariadb" : "sqlite";
}

// Figures by engine, then by name.
std::map<std::string, std::map<std::string, double>> g_figures;
// The stalls of every run by engine: while the pages are made, and from the click.
std::map<std::string, RunStalls> g_preparingStalls;
std::map<std::string, RunStalls> g_fromClickStalls;

// The window shows report 30 and returns once every page is made (or it was closed).
std::unique_ptr<TFormPreview> openReportWindow(Company &shown, const std::function<void(TFormPreview &)> &beforeOpening = {})
{
    shown.install();
    auto window = std::make_unique<TFormPreview>(nullptr, QString(), shown.dataDir(), nullptr, shown.database());
    window->setModalRun(false);
    if (beforeOpening)
        beforeOpening(*window);
    window->ExecuteReport(shown.templatePath(), false, QString(), QString(), true, {shown.settings()}, false);
    return window;
}

void ReportWindowPreparing(benchmark::State &state, db::Engine engine)
{
    std::map<std::string, double> &figures = g_figures[engineName(engine)];
    for (auto _ : state) {
        // Two figures: from the click (the window built and shown, the template read), and
        // from the moment the pages are being made.
        EventLoopProbe fromClick;
        EventLoopProbe whilePreparing;
        fromClick.start();
        auto window = openReportWindow(company(engine), [&](TFormPreview &shown) {
            QObject::connect(&shown.engine(), &report::ReportEngine::layoutStarted, &shown, [&] { whilePreparing.start(); });
        });
        // The window's loop takes over, as it does when the window waits for the person: a probe
        // still waiting meets the work done after the last page (freeing the run) and counts it.
        QEventLoop settle;
        QTimer::singleShot(50, &settle, &QEventLoop::quit);
        settle.exec();
        fromClick.stop();
        whilePreparing.stop();
        g_preparingStalls[engineName(engine)].add(whilePreparing.longestStallMs(), whilePreparing.watchedMs());
        g_fromClickStalls[engineName(engine)].add(fromClick.longestStallMs(), fromClick.watchedMs());
        figures["pages"] = window->engine().prepared().pageCount();
        figures["report bytes"] = double(window->engine().prepared().memoryBytes());
    }
}

// Esc two seconds in (or at the tenth page of a smaller report): the time until the window is
// closed, and until the preparation has ended.
void ReportWindowEscape(benchmark::State &state, db::Engine engine)
{
    std::map<std::string, double> &figures = g_figures[engineName(engine)];
    for (auto _ : state) {
        QElapsedTimer sinceEscape;
        qint64 closedNs = -1;
        auto window = openReportWindow(company(engine), [&](TFormPreview &shown) {
            const auto pressEscape = [&shown, &sinceEscape] {
                if (sinceEscape.isValid())
                    return;
                sinceEscape.start();
                QCoreApplication::postEvent(&shown, new QKeyEvent(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier));
            };
            QTimer::singleShot(2000, &shown, pressEscape);
            QObject::connect(&shown.engine(), &report::ReportEngine::pageReady, &shown, [pressEscape](int page) {
                if (page == 9)
                    pressEscape();
            });
            QObject::connect(&shown, &QDialog::finished, &shown, [&] { closedNs = sinceEscape.nsecsElapsed(); });
        });
        figures["escape to ended ms"] = double(sinceEscape.nsecsElapsed()) / 1e6;
        figures["escape to closed ms"] = double(closedNs) / 1e6;
        figures["pages at escape"] = window->engine().prepared().pageCount();
        figures["window closed"] = window->isVisible() ? 0 : 1;
    }
}

void printMilliseconds(const char *what, double value, double goal)
{
    std::printf("  %-62s %7.1f ms  (goal <= %.0f ms: %s)\n", what, value, goal, value >= 0 && value <= goal ? "met" : "MISSED");
}

void registerFor(db::Engine engine)
{
    const std::string name = engineName(engine);
    benchmark::RegisterBenchmark(("ReportWindowPreparing/" + name).c_str(), ReportWindowPreparing, engine)
        ->Unit(benchmark::kMillisecond)->Iterations(3);
    benchmark::RegisterBenchmark(("ReportWindowEscape/" + name).c_str(), ReportWindowEscape, engine)
        ->Unit(benchmark::kMillisecond)->Iterations(1);
}

void printFigures(db::Engine engine)
{
    std::map<std::string, double> &figures = g_figures[engineName(engine)];
    std::printf("report window on the journal report of %d entries on %s, %.0f pages\n", reportEntries(),
                engine == db::Engine::MariaDb ? "MariaDB" : "SQLite", figures["pages"]);
    g_preparingStalls[engineName(engine)].print("longest stall while the pages are made, ms", 100, idleLoopStallMs);
    g_fromClickStalls[engineName(engine)].print("longest stall from the click (window built, template read), ms", 100,
                                                idleLoopStallMs);
    printMilliseconds("Esc -> window closed", figures["escape to closed ms"], 200);
    printMilliseconds("Esc -> preparation ended", figures["escape to ended ms"], 200);
    std::printf("  %-62s %7.0f\n", "pages made before Esc stopped them", figures["pages at escape"]);
    printRatio("bytes held by the prepared pages / bytes of the rows",
               figures["report bytes"] / journalReportRowBytes(*company(engine).database()), 2);
}

} // namespace

int main(int argc, char **argv)
{
    TracedApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    std::vector<db::Engine> engines{db::Engine::Sqlite};
    if (hasMariaDbServer())
        engines.push_back(db::Engine::MariaDb);
    for (db::Engine engine : engines) {
        company(engine);
        registerFor(engine);
    }
    CollectingReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    for (db::Engine engine : engines)
        printFigures(engine);
    if (!hasMariaDbServer())
        std::printf("report window on MariaDB: not measured, no server (make bench starts one)\n");
    return 0;
}
