// The print preview of the journal list of 10^6 entries: the first page shown against painting
// that page alone, the memory that paging through 100 pages adds, and the whole list written to
// PDF against a bare QPdfWriter loop that puts the same texts on as many pages.
#include "core/SettingsAccess.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/GridPrinter.h"
#include "platform/ui/PagePreview.h"
#include "platform/ui/PagedDocument.h"
#include "platform/ui/QvdxfmPreviewWdxBar.h"
#include "support/JournalWindow.h"
#include "support/RunFigures.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>
#include <cstdio>
#include <unistd.h>

using namespace parvela;
using namespace parvela::bench;

namespace {

// The title given to every GridPrinter and to the preview window, and drawn on each page of the
// bare loop so that both PDFs carry the same text.
const QString Title = QStringLiteral("Mi diario contable");

// The journal list with every entry loaded, made once for all the benchmarks.
struct LoadedJournal {
    // The members are built in declaration order, so the company copy of 1000000 entries exists
    // before the list takes its context. The browse set is then asked to finish loading before any
    // benchmark prints from the grid.
    LoadedJournal() : company(1000000), list(company.context())
    {
        list.show();
        list.ActionRefrescarExecute();
        list.browseSet()->ensureLoaded();
    }
    CompanyCopy company;
    JournalWindow list;
};
// Set in main to a stack object that lives until the benchmarks have run, then set back to
// nullptr. The benchmarks dereference it without a check, so they can only run between those two
// points.
LoadedJournal *journal = nullptr;

// Reads the second field of statm, the resident size in pages, and multiplies it by the page size.
// For example, 25600 pages × 4096 bytes is 104857600 bytes, and dividing by 1024 × 1024 gives 100
// MB. It returns -1 when the file cannot be opened.
double residentMegabytes()
{
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return -1;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.value(1).toDouble() * double(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

// ---- the first page --------------------------------------------------------------------------------

void paintFirstPageAlone(benchmark::State &state)
{
    ui::GridPrinter printer(journal->list.grid(), Title);
    // Converts the page size from 1/72-inch units to 96-dpi pixels. For example, 595 × 842 becomes
    // 793.3 × 1122.7, which toSize rounds to 793 × 1123.
    const QSize pixels = (printer.pageSize() * (96.0 / 72.0)).toSize();
    for (auto _ : state) {
        // Every iteration allocates, clears and paints a fresh image, so those costs are part of
        // each timing.
        QImage image(pixels, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::white);
        QPainter painter(&image);
        // Maps the printer's 1/72-inch units onto the image's logical pixels before the page is
        // painted.
        painter.scale(image.logicalDpiX() / 72.0, image.logicalDpiY() / 72.0);
        printer.paintPage(painter, 0);
    }
}

// The journal's print preview as the print action opens it, shown with its first page painted.
struct ShownPreview {
    // The printer is declared before the window, so it is already built when the window is given
    // it, and it is destroyed after the window.
    ShownPreview() : printer(journal->list.grid(), Title), window(printer, Title)
    {
        window.show();
        // Lets the events from show() run before the forced synchronous repaint. This keeps the
        // first page's paint inside the constructor's cost.
        QApplication::processEvents();
        window.preview()->viewport()->repaint();
    }
    ui::GridPrinter printer;
    ui::TQvdxfmPreviewWdxBar window;
};

void previewFirstPageShown(benchmark::State &state)
{
    int painted = 0;
    for (auto _ : state) {
        ShownPreview shown;
        // Each iteration builds, shows, paints and destroys a whole preview. The counter keeps the
        // painted-page count from the last iteration.
        painted = shown.window.preview()->paintedPageCount();
    }
    state.counters["pages_painted"] = painted;
}

// ---- paging ----------------------------------------------------------------------------------------

double g_pagingMegabytes = -1;

void previewPaging(benchmark::State &state)
{
    for (auto _ : state) {
        ShownPreview shown;
        ui::TQvdxfmPreviewWdxBar &window = shown.window;
        // The baseline is taken after the preview is shown, so only paging adds to the difference.
        // If statm cannot be read, both readings are -1 and the difference is 0.
        const double before = residentMegabytes();
        for (int page = 0; page < 100; ++page) {
            window.preview()->nextPage();
            window.preview()->viewport()->repaint();
        }
        // Runs any deferred work before the second reading so that it is counted.
        QApplication::processEvents();
        g_pagingMegabytes = residentMegabytes() - before;
        state.counters["pages_painted"] = window.preview()->paintedPageCount();
    }
    state.counters["added_MB"] = g_pagingMegabytes;
}

// ---- the whole list to PDF -------------------------------------------------------------------------

void listToPdf(benchmark::State &state)
{
    // Each iteration overwrites the same file, and the directory is removed when the function
    // returns.
    QTemporaryDir dir;
    ui::GridPrinter printer(journal->list.grid(), Title);
    for (auto _ : state)
        ui::writePdf(printer, dir.filePath(QStringLiteral("diario.pdf")), Title);
    state.counters["pages"] = printer.pageCount();
}

// The same texts on as many pages with nothing else: each page's title and number, the captions
// and every cell's shown text in a fixed place.
void barePdfLoop(benchmark::State &state)
{
    QTemporaryDir dir;
    ui::GridPrinter printer(journal->list.grid(), Title);
    const int pages = printer.pageCount();
    const int bands = printer.columnBandCount();
    const int perPage = printer.rowsPerPage();
    const QAbstractItemModel *model = journal->list.grid()->model();
    const int columns = model->columnCount();
    // A ceiling division. With 11 columns and 3 bands, (11+2)/3 = 4, so the bands hold columns
    // 0–3, 4–7 and 8–10.
    const int columnsPerBand = (columns + bands - 1) / bands;
    for (auto _ : state) {
        QPdfWriter writer(dir.filePath(QStringLiteral("bare.pdf")));
        writer.setPageLayout(printer.pageLayout());
        // At 72 dpi, painter units are points, which the fixed coordinates below assume.
        writer.setResolution(72);
        QPainter painter(&writer);
        QFont font = painter.font();
        font.setPointSizeF(8);
        painter.setFont(font);
        for (int page = 0; page < pages; ++page) {
            // A new page is started only between pages, so the file holds exactly `pages` pages.
            if (page > 0)
                writer.newPage();
            painter.drawText(QPointF(0, 10), Title);
            painter.drawText(QPointF(300, 540), QStringLiteral("Página %1 de %2").arg(page + 1).arg(pages));
            // Bands vary fastest. With 3 bands and 50 rows per page, page 7 shows rows 100–149 in
            // band 1, which is columns 4–7.
            const int firstRow = (page / bands) * perPage;
            const int firstColumn = (page % bands) * columnsPerBand;
            const int lastColumn = std::min(columns, firstColumn + columnsPerBand);
            // Captions sit at y 30, one every 80 points across the band.
            for (int c = firstColumn; c < lastColumn; ++c)
                painter.drawText(QPointF((c - firstColumn) * 80, 30), model->headerData(c, Qt::Horizontal).toString());
            // Clamped to the model's rows so the last row block can be short.
            const int lastRow = std::min(model->rowCount(), firstRow + perPage);
            for (int r = firstRow; r < lastRow; ++r) {
                // Cells start at y 42 and step 12 points per row.
                for (int c = firstColumn; c < lastColumn; ++c)
                    painter.drawText(QPointF((c - firstColumn) * 80, 42 + (r - firstRow) * 12), model->index(r, c).data().toString());
            }
        }
    }
}

void registerAll()
{
    // Milliseconds of wall time over a fixed number of iterations, so each benchmark runs exactly
    // the given count.
    const auto ms = [](benchmark::internal::Benchmark *b, int iterations) {
        b->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(iterations);
    };
    // Benchmarks run in the order they are registered here.
    ms(benchmark::RegisterBenchmark("paint_first_page_alone_1e6", paintFirstPageAlone), 50);
    ms(benchmark::RegisterBenchmark("preview_first_page_shown_1e6", previewFirstPageShown), 20);
    ms(benchmark::RegisterBenchmark("preview_paging_100_pages_1e6", previewPaging), 1);
    ms(benchmark::RegisterBenchmark("bare_pdf_loop_1e6", barePdfLoop), 1);
    ms(benchmark::RegisterBenchmark("list_to_pdf_1e6", listToPdf), 1);
}

} // namespace

int main(int argc, char **argv)
{
    // Set before QApplication is made, so windows can be shown without a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // The returned object is held until main returns.
    const auto settings = showEveryRow();
    benchmark::Initialize(&argc, argv);
    // Built after benchmark arguments are parsed and before any benchmark runs.
    LoadedJournal loaded;
    journal = &loaded;
    registerAll();
    CollectingReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    std::printf("\nRatios measured in this run\n");
    // The third argument is the goal printed beside each ratio.
    printRatio("preview's first page shown / painting that page alone, 10^6", measuredRatio("preview_first_page_shown_1e6", "paint_first_page_alone_1e6"), 5);
    printRatio("memory added paging through 100 pages (MB), 10^6", g_pagingMegabytes, 50);
    printRatio("whole list to PDF / bare QPdfWriter loop, 10^6", measuredRatio("list_to_pdf_1e6", "bare_pdf_loop_1e6"), 3);
    // Cleared before `loaded` is destroyed at the end of main.
    journal = nullptr;
    return 0;
}
