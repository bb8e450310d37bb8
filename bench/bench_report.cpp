// The journal report (30) on a company of 10^5 entries: preparing it and writing its PDF against a
// bare QPdfWriter loop that draws the same texts at the same places on as many pages; how soon the
// first page is ready against the whole report; the bytes the prepared pages hold against the
// bytes of the rows they show. Ratios of this run, printed at the end with their goals.
#include "platform/db/Database.h"
#include "platform/report/ReportEngine.h"
#include "platform/report/ReportExport.h"
#include "platform/report/TemplateXml.h"
#include "platform/script/SqlQueryDataSet.h"
#include "support/CompanyData.h"
#include "support/JournalTemplate.h"
#include "support/RunFigures.h"

#include <benchmark/benchmark.h>
#include <malloc.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>
#include <QThreadPool>
#include <cstdio>

using namespace parvela;
using namespace parvela::bench;

namespace {

struct Company {
    QTemporaryDir dir;
    std::unique_ptr<db::Database> database;
    script::SqlQueryDataSet settings{[this] { return database.get(); }};
    Company()
    {
        const QString copy = dir.filePath(QStringLiteral("DB.mdb"));
        QFile::copy(sqliteCompanyFile(reportEntries()), copy);
        database = db::Database::open(db::ConnectionSpec::sqliteFile(copy));
        settings.setSqlText(QStringLiteral("SELECT * FROM configuracion"));
    }
    void load(report::ReportEngine &engine)
    {
        engine.loadTemplate(journalTemplate(), QStringLiteral("30.fr3"));
        engine.bindDataSet(QStringLiteral("frxDBDataset1"), &settings);
        engine.setDefaultConnection([this] { return database.get(); });
    }
};

Company &company()
{
    static Company instance;
    return instance;
}

std::map<std::string, double> g_figures;

// The bytes the program has taken from the heap, in small blocks and in blocks of their own
// mappings, once what is being let go of on the pool's threads (the rows of a finished report's
// data sets) is gone: what is read is what is held.
double heapInUse()
{
    QThreadPool::globalInstance()->waitForDone();
    const struct mallinfo2 heap = mallinfo2();
    return double(heap.uordblks) + double(heap.hblkhd);
}

// The rows a report read are let go of over turns of the event loop once it is made: the loop
// turns until the heap has not shrunk for 100 ms (5 s at most).
void letGoOfTheRowsRead()
{
    double least = heapInUse();
    QElapsedTimer sinceShrinking, inAll;
    sinceShrinking.start();
    inAll.start();
    while (sinceShrinking.elapsed() < 100 && inAll.elapsed() < 5000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        if (const double now = heapInUse(); now < least) {
            least = now;
            sinceShrinking.restart();
        }
    }
}

void ReportToPdf(benchmark::State &state)
{
    const QString pdf = company().dir.filePath(QStringLiteral("report.pdf"));
    for (auto _ : state) {
        report::ReportEngine engine;
        company().load(engine);
        const double heapBefore = heapInUse();
        QElapsedTimer clock;
        clock.start();
        qint64 firstPage = -1;
        QObject::connect(&engine, &report::ReportEngine::pageReady, [&](int) {
            if (firstPage < 0)
                firstPage = clock.nsecsElapsed();
        });
        if (!engine.prepare())
            state.SkipWithError("the report did not prepare");
        const qint64 prepared = clock.nsecsElapsed();
        state.PauseTiming();  // waiting for the rows to be let go of is not the report's time
        letGoOfTheRowsRead();
        g_figures["report heap bytes"] = heapInUse() - heapBefore;
        state.ResumeTiming();
        report::exportReport(engine.prepared(), report::ExportFormat::Pdf, pdf);
        g_figures["first page ns"] = double(firstPage);
        g_figures["prepared ns"] = double(prepared);
        g_figures["pages"] = engine.prepared().pageCount();
        g_figures["report bytes"] = double(engine.prepared().memoryBytes());
    }
}
BENCHMARK(ReportToPdf)->Unit(benchmark::kMillisecond)->Iterations(1);

// The reference: the same texts at the same places, with the same fonts, straight onto a
// QPdfWriter (the texts are collected from a prepared report before the clock starts).
void BarePdfLoop(benchmark::State &state)
{
    report::ReportEngine engine;
    company().load(engine);
    engine.prepare();
    const report::PreparedReport &prepared = engine.prepared();
    struct Text {
        QRectF rect;
        int alignment;
        int style;
        QString text;
    };
    std::vector<std::vector<Text>> pages(size_t(prepared.pageCount()));
    for (int p = 0; p < prepared.pageCount(); ++p)
        for (const auto &item : prepared.items(prepared.page(p)))
            if (item.kind == report::DisplayItem::Text)
                pages[size_t(p)].push_back({item.rect(), item.alignment, item.style, prepared.text(prepared.page(p), item)});
    const QString pdf = company().dir.filePath(QStringLiteral("bare.pdf"));
    for (auto _ : state) {
        QPdfWriter writer(pdf);
        writer.setResolution(600);
        writer.setPageSize(QPageSize(QPageSize::A4));
        writer.setPageMargins(QMarginsF(0, 0, 0, 0));
        QPainter painter(&writer);
        painter.scale(600.0 / 96, 600.0 / 96);
        for (size_t p = 0; p < pages.size(); ++p) {
            if (p > 0)
                writer.newPage();
            int style = -1;
            for (const Text &text : pages[p]) {
                if (text.style != style) {
                    QFont font = prepared.style(text.style).font;
                    font.setPointSizeF(font.pointSizeF() * 96.0 / writer.logicalDpiY());
                    painter.setFont(font);
                    style = text.style;
                }
                painter.drawText(text.rect, text.alignment, text.text);
            }
        }
    }
}
BENCHMARK(BarePdfLoop)->Unit(benchmark::kMillisecond)->Iterations(1);

const QString RowsSql = QStringLiteral(
    "SELECT ID_DIARIO, Fecha, Importe, REMITENTESNombre, CONCEPTOSConcepto, CONCEPTOSDetalle, ID_CUENTAS FROM DIARIO");

// The heap the same rows take once a query data set has read them.
double rowHeapBytes()
{
    const double before = heapInUse();
    script::SqlQueryDataSet rows([] { return company().database.get(); });
    rows.setSqlText(RowsSql);
    rows.open();
    return heapInUse() - before;
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    CollectingReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::printf("journal report of %d entries, %.0f pages\n", reportEntries(), g_figures["pages"]);
    printRatio("report 30 prepared and written to PDF / bare QPdfWriter loop", measuredRatio("ReportToPdf", "BarePdfLoop"), 3);
    printRatio("first page ready / whole report prepared", g_figures["first page ns"] / g_figures["prepared ns"], 0.05);
    printRatio("bytes held by the prepared report / bytes of the rows", g_figures["report bytes"] / journalReportRowBytes(*company().database), 2);
    printRatio("heap held by the prepared report / heap of the rows read", g_figures["report heap bytes"] / rowHeapBytes(), 1);
    return 0;
}
