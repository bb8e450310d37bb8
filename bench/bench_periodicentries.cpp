// The program's start with 1,000 periodic entries due against the same start with none, on the
// generated company whose journal holds 10^6 entries. Every figure is a ratio between two
// measurements of this run.
#include "shell/FormMain.h"
#include "core/StartupHooks.h"
#include "shell/WinMain.h"
#include "platform/db/Database.h"
#include "support/CompanyData.h"

#include "support/RunFigures.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTimer>
#include <cstdio>
#include <map>

using parvela::db::ConnectionSpec;
using parvela::db::Database;

using parvela::bench::deliveredDataFolder;
using parvela::bench::measuredRatio;
using parvela::bench::printRatio;

namespace {

// The journal the generated company holds; the check after the runs counts new entries above it.
constexpr int JournalEntries = 1000000;
constexpr int DueEntries = 1000;

// A data folder as delivered whose company has the big journal; started once, so that the schema
// is current and the day's copy made before anything is measured.
class Company {
public:
    // Builds the data folder once: the delivered files, the generated company as DB.mdb, a cfg.ini
    // pointing at this folder, the seed script run, and the highest journal key kept for reset.
    Company()
    {
        const QDir source(deliveredDataFolder());
        for (const QString &name : source.entryList(QDir::Files)) {
            // QFile::copy does not overwrite, so the delivered DB.mdb is left out to let the
            // generated company take its name.
            if (name != QLatin1String("DB.mdb"))
                QFile::copy(source.filePath(name), m_dir.filePath(name));
        }
        QFile::copy(parvela::bench::sqliteCompanyFile(JournalEntries), m_dir.filePath(QStringLiteral("DB.mdb")));
        QFile cfg(m_dir.filePath(QStringLiteral("cfg.ini")));
        // Truncate, since cfg.ini was just copied from the delivered folder and its content is
        // replaced whole.
        cfg.open(QIODevice::WriteOnly | QIODevice::Truncate);
        cfg.write(QStringLiteral("[Server]\nType=MSACCESS\nConnectionString=Data Source=DB.mdb\n[Directory]\nPath=%1\n")
                      .arg(m_dir.path()).toUtf8());
        cfg.close();
        m_db = Database::open(ConnectionSpec::sqliteFile(m_dir.filePath(QStringLiteral("DB.mdb"))));
        QFile seed(parvela::bench::CompanyData::sourceDir() + QStringLiteral("/data/schema/seed.sql"));
        seed.open(QIODevice::ReadOnly);
        m_db->executeScript(QString::fromUtf8(seed.readAll()));
        m_lastKey = m_db->scalar(QStringLiteral("SELECT MAX(ID_DIARIO) FROM DIARIO")).toString();
        start();
    }

    // No periodic entry, and the journal as filled.
    void reset()
    {
        // Deleting the journal rows above the kept key removes those an earlier start made, so
        // every run meets the same journal.
        m_db->execute(QStringLiteral("DELETE FROM DIARIO_PROGRAMADO"));
        m_db->execute(QStringLiteral("DELETE FROM DIARIO WHERE ID_DIARIO > ?"), {m_lastKey});
    }

    void addDueEntries()
    {
        const QDate today = QDate::currentDate();
        // The thousand inserts are committed together in one transaction.
        m_db->beginTransaction();
        for (int i = 1; i <= DueEntries; ++i)
            m_db->execute(QStringLiteral("INSERT INTO DIARIO_PROGRAMADO (ID_DIARIO, Fecha, Importe, ID_REMITENTES,"
                                         " REMITENTESNombre, ID_CONCEPTOS, ID_CONCEPTOS_BASE, CONCEPTOSConcepto,"
                                         " CONCEPTOSDetalle, ID_CUENTAS, Periodicidad, FechaInicio)"
                                         " VALUES (?, ?, -650, '000003', 'Inmobiliaria', 9, '-', 'Alquiler', 'Piso', 'Banco',"
                                         " 'Mensual', ?)"),
                          {QStringLiteral("%1").arg(i, 6, 10, QLatin1Char('0')), today.addDays(-(i % 28)), today.addYears(-1)});
        m_db->commit();
    }

    int journalCount() { return m_db->scalar(QStringLiteral("SELECT COUNT(*) FROM DIARIO")).toInt(); }

    // The program's whole start and end: the count message is answered and the main window closed as
    // soon as the message loop runs.
    void start()
    {
        QDir::setCurrent(m_dir.path());
        // Exceptions are thrown instead of shown, messages answered Ok without a window, and the
        // main window closed once running, so the start returns by itself.
        StartupHooks hooks;
        hooks.showException = [](const QString &message) { throw std::runtime_error(message.toStdString()); };
        hooks.showMessage = [](const QString &, QMessageBox::Icon, QMessageBox::StandardButtons) { return int(QMessageBox::Ok); };
        hooks.running = [] { FormMain->close(); };
        // Kept in a variable so the replacement lasts until start returns.
        const auto answering = StartupHooksHook().replaceFor(hooks);
        // A zero-interval timer fires on every turn of the loop and accepts whatever QMessageBox
        // is the active modal widget, so no box waits for a person.
        QTimer answerer;
        answerer.setInterval(0);
        QObject::connect(&answerer, &QTimer::timeout, [] {
            if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget()))
                box->accept();
        });
        answerer.start();
        RunApplication();
    }

private:
    QTemporaryDir m_dir;
    std::unique_ptr<Database> m_db;
    QString m_lastKey;
};

Company &company()
{
    static Company instance;
    return instance;
}

void startup(benchmark::State &state, bool withDueEntries)
{
    // The first call builds the company, its first start included, before the timed loop.
    Company &data = company();
    for (auto _ : state) {
        state.PauseTiming();
        data.reset();
        if (withDueEntries)
            data.addDueEntries();
        state.ResumeTiming();
        data.start();
    }
    // Only the last run is checked: with due entries the journal must have grown by exactly 1,000,
    // without them by none.
    const int generated = data.journalCount() - JournalEntries;
    if (generated != (withDueEntries ? DueEntries : 0))
        state.SkipWithError("the start did not make one journal entry per due periodic entry");
}

void printSummary()
{
    std::printf("\nRatios measured in this run\n");
    // Start with due entries over start without, printed against a goal of 1.5.
    printRatio("start with 1,000 due / start with none, 10^6 journal",
               measuredRatio("startup_1000_due_1e6", "startup_none_due_1e6"), 1.5);
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    // Both starts run five times on wall time, the run with none first.
    benchmark::RegisterBenchmark("startup_none_due_1e6", startup, false)
        ->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
    benchmark::RegisterBenchmark("startup_1000_due_1e6", startup, true)
        ->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
    parvela::bench::CollectingReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    printSummary();
    return 0;
}
