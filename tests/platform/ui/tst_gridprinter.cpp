// The grid printer read back from its PDF with pdftotext: pages, the header on each, a wide grid
// split across pages, the grid's display formats; and the preview window's zoom, paging, export
// and its painting of the pages in view only.
#include "platform/ui/GridPrinter.h"
#include "platform/ui/PagePreview.h"
#include "platform/ui/PagedDocument.h"
#include "platform/ui/QvdxfmPreviewWdxBar.h"
#include "support/FullDisk.h"

#include <QAction>
#include <QDir>
#include <QHeaderView>
#include <QPointer>
#include <QProcess>
#include <QStandardItemModel>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

using namespace parvela::ui;

namespace {

// Amounts as the grid writes them: two decimals and the currency sign.
class AmountDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    // The locale is ignored: two decimals with a point, such as "31.50 EUR".
    QString displayText(const QVariant &value, const QLocale &) const override
    {
        return QStringLiteral("%1 EUR").arg(value.toDouble(), 0, 'f', 2);
    }
};

// A grid of rows x columns: "Concepto" texts, then "Importe" amounts, then more text columns.
struct Grid {
    QStandardItemModel model;
    QTableView view;
    // width is set in pixels on every header section.
    Grid(int rows, int columns, int width)
    {
        model.setColumnCount(columns);
        // Only the first two columns get these labels; the rest are named Col2, Col3, and so on.
        model.setHorizontalHeaderLabels({QStringLiteral("Concepto"), QStringLiteral("Importe")});
        for (int c = 2; c < columns; ++c)
            model.setHeaderData(c, Qt::Horizontal, QStringLiteral("Col%1").arg(c));
        for (int r = 0; r < rows; ++r) {
            QList<QStandardItem *> items{new QStandardItem(QStringLiteral("Fila %1").arg(r + 1)), new QStandardItem};
            // Row index r holds r * 10.5, so row index 3 shows "31.50 EUR".
            items[1]->setData(r * 10.5, Qt::DisplayRole);
            for (int c = 2; c < columns; ++c)
                items << new QStandardItem(QStringLiteral("v%1c%2").arg(r + 1).arg(c));
            model.appendRow(items);
        }
        view.setModel(&model);
        view.setItemDelegateForColumn(1, new AmountDelegate(&view));
        for (int c = 0; c < columns; ++c)
            view.horizontalHeader()->resizeSection(c, width);
    }
};

// Rows that arrive ten at a time, as a list's rows load in slices.
class SlicedModel : public QAbstractTableModel {
public:
    // Reports only the rows loaded so far, starting at 10.
    int rowCount(const QModelIndex & = {}) const override { return m_loaded; }
    int columnCount(const QModelIndex & = {}) const override { return 1; }
    QVariant data(const QModelIndex &index, int role) const override
    {
        return role == Qt::DisplayRole ? QVariant(QStringLiteral("Fila %1").arg(index.row() + 1)) : QVariant();
    }
    // Rows run out at 100, after nine fetchMore calls.
    bool canFetchMore(const QModelIndex &) const override { return m_loaded < 100; }
    void fetchMore(const QModelIndex &) override
    {
        // The last index is inclusive, so m_loaded to m_loaded + 9 is ten rows.
        beginInsertRows({}, m_loaded, m_loaded + 9);
        m_loaded += 10;
        endInsertRows();
    }

private:
    int m_loaded = 10;
};

// The text of each page of the PDF.
QStringList pdfPages(const QString &path)
{
    QProcess process;
    // -layout keeps the column positions in the text; "-" sends the text to standard output.
    process.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), path, QStringLiteral("-")});
    process.waitForFinished(60000);
    // Pages are split at form feeds; a final form feed leaves an empty piece, dropped below.
    QStringList pages = QString::fromUtf8(process.readAllStandardOutput()).split(QLatin1Char('\f'));
    if (!pages.isEmpty() && pages.last().trimmed().isEmpty())
        pages.removeLast();
    return pages;
}

} // namespace

class GridPrinterTest : public QObject {
    Q_OBJECT

private slots:
    void rowsGoOverSeveralPagesWithTheHeaderOnEach();
    void wideGridIsSplitAcrossPages();
    void hiddenColumnsAreNotPrinted();
    void rowsStillLoadingArePrinted();
    void unwritableFileIsReported();
    void zoomStepsAndLimits();
    void previewPaintsOnlyThePagesInView();
    void previewExportsAndClosesWithEsc();
};

void GridPrinterTest::rowsGoOverSeveralPagesWithTheHeaderOnEach()
{
    Grid grid(120, 2, 150);
    GridPrinter printer(&grid.view, QStringLiteral("Diario"));
    // A fixed print time so the date on each page can be checked.
    printer.setPrintedAt(QDateTime(QDate(2026, 3, 24), QTime(9, 30)));
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("diario.pdf"));
    writePdf(printer, path, QStringLiteral("Diario"));
    const QStringList pages = pdfPages(path);
    QVERIFY2(pages.size() >= 3, qPrintable(QString::number(pages.size())));
    QCOMPARE(pages.size(), printer.pageCount());
    const QString date = QLocale().toString(QDate(2026, 3, 24), QLocale::ShortFormat);
    for (int i = 0; i < pages.size(); ++i) {
        const QString &page = pages.at(i);
        QVERIFY(page.contains(QStringLiteral("Diario")));
        QVERIFY(page.contains(date));
        QVERIFY(page.contains(QStringLiteral("Concepto")) && page.contains(QStringLiteral("Importe")));
        // The page footer numbers each page against the total, "Página 1 de N".
        QVERIFY2(page.contains(QStringLiteral("Página %1 de %2").arg(i + 1).arg(pages.size())), qPrintable(page));
    }
    // Every row once, in order, in the grid's own format.
    const QString all = pages.join(QString());
    int from = 0;
    for (int r = 0; r < 120; ++r) {
        // Searching from the last match makes the rows come in order; row index 2 must read "Fila
        // 3", spaces, "21.00 EUR".
        const int at = all.indexOf(QRegularExpression(QStringLiteral("Fila %1\\s+%2 EUR\\b").arg(r + 1).arg(QString::number(r * 10.5, 'f', 2))), from);
        // Fails both for a row not found (-1) and for one found only before the previous row.
        QVERIFY2(at >= from, qPrintable(QStringLiteral("row %1").arg(r + 1)));
        from = at;
    }
    // The trailing space keeps "Fila 4" from matching inside "Fila 40".
    QVERIFY(!pages.first().contains(QStringLiteral("Fila %1 ").arg(printer.rowsPerPage() + 1)));
}

void GridPrinterTest::wideGridIsSplitAcrossPages()
{
    // 12 columns of 150 px across 10 rows: too wide for one page, few enough rows that each column
    // band takes exactly one page.
    Grid grid(10, 12, 150);
    GridPrinter printer(&grid.view, QStringLiteral("Ancho"));
    QVERIFY(printer.columnBandCount() >= 2);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("ancho.pdf"));
    writePdf(printer, path, QStringLiteral("Ancho"));
    const QStringList pages = pdfPages(path);
    QCOMPARE(pages.size(), printer.columnBandCount());
    QVERIFY(pages.first().contains(QStringLiteral("Concepto")));
    QVERIFY(!pages.first().contains(QStringLiteral("Col11")));
    QVERIFY(pages.last().contains(QStringLiteral("Col11")));
    // The last row's cell in the last column, on the last band.
    QVERIFY(pages.last().contains(QStringLiteral("v10c11")));
    // Each column is printed once, on one page only.
    for (int c = 2; c < 12; ++c) {
        int seen = 0;
        for (const QString &page : pages)
            seen += page.count(QRegularExpression(QStringLiteral("\\bCol%1\\b").arg(c)));
        QCOMPARE(seen, 1);
    }
}

void GridPrinterTest::hiddenColumnsAreNotPrinted()
{
    Grid grid(3, 4, 100);
    grid.view.setColumnHidden(2, true);
    // Moving the section changes only the view's order; the printer follows the view, not the
    // model.
    grid.view.horizontalHeader()->moveSection(3, 0);   // Col3 shows first
    GridPrinter printer(&grid.view, QStringLiteral("Oculta"));
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("oculta.pdf"));
    writePdf(printer, path, QStringLiteral("Oculta"));
    // value(0) gives an empty text when the PDF has no page, failing the checks that follow.
    const QString page = pdfPages(path).value(0);
    QVERIFY(!page.contains(QStringLiteral("Col2")));
    QVERIFY(page.indexOf(QStringLiteral("Col3")) < page.indexOf(QStringLiteral("Concepto")));
}

void GridPrinterTest::rowsStillLoadingArePrinted()
{
    SlicedModel model;
    QTableView view;
    view.setModel(&model);
    GridPrinter printer(&view, QStringLiteral("Lista"));
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("lista.pdf"));
    writePdf(printer, path, QStringLiteral("Lista"));
    // The model starts with 10 rows; the printed list must reach the 100th.
    QVERIFY(pdfPages(path).join(QString()).contains(QRegularExpression(QStringLiteral("Fila 100\\b"))));
}

void GridPrinterTest::unwritableFileIsReported()
{
    Grid grid(3, 2, 100);
    GridPrinter printer(&grid.view, QStringLiteral("X"));
    // The folder does not exist, so the write throws.
    QVERIFY_THROWS_EXCEPTION(std::runtime_error, writePdf(printer, QStringLiteral("/nonexistent/dir/x.pdf"), QStringLiteral("X")));
    // On a full disk the earlier file stays as it was.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("x.pdf"));
    writePdf(printer, path, QStringLiteral("X"));
    const QStringList earlier = pdfPages(path);
    {
        // While full is in scope writePdf throws.
        const parvela::testing::DiskFull full;
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, writePdf(printer, path, QStringLiteral("Y")));
    }
    QCOMPARE(pdfPages(path), earlier);
    // No other file is left in the folder besides x.pdf.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("x.pdf")});
}

void GridPrinterTest::zoomStepsAndLimits()
{
    Grid grid(120, 2, 150);
    GridPrinter printer(&grid.view, QStringLiteral("Diario"));
    TQvdxfmPreviewWdxBar window(printer, QStringLiteral("Diario"));
    QCOMPARE(window.preview()->zoom(), 100);
    window.action(QStringLiteral("dxBarLargeButtonZoomReducir"))->trigger();
    window.action(QStringLiteral("dxBarLargeButtonZoomReducir"))->trigger();
    // Two steps down from 100 give 80, in steps of 10.
    QCOMPARE(window.preview()->zoom(), 80);
    window.action(QStringLiteral("dxBarLargeButtonZoomAmpliar"))->trigger();
    QCOMPARE(window.preview()->zoom(), 90);
    window.preview()->setZoom(15);
    window.action(QStringLiteral("dxBarLargeButtonZoomReducir"))->trigger();
    window.action(QStringLiteral("dxBarLargeButtonZoomReducir"))->trigger();
    // Two steps down from 15 stop at PagePreview::MinimumZoom.
    QCOMPARE(window.preview()->zoom(), PagePreview::MinimumZoom);
    window.action(QStringLiteral("dxBarLargeButton4"))->trigger();
    QCOMPARE(window.preview()->zoom(), 100);
}

void GridPrinterTest::previewPaintsOnlyThePagesInView()
{
    Grid grid(2000, 2, 150);
    GridPrinter printer(&grid.view, QStringLiteral("Diario"));
    // 2000 rows give more than 40 pages.
    QVERIFY(printer.pageCount() > 40);
    TQvdxfmPreviewWdxBar window(printer, QStringLiteral("Diario"));
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QVERIFY(window.isMaximized());
    window.action(QStringLiteral("dxBarLargeButton5"))->trigger();   // a whole page in view
    PagePreview *preview = window.preview();
    preview->repaint();
    QVERIFY(preview->paintedPageCount() > 0);
    // Only the pages in view are painted, at most 6 of the 40 and more.
    QVERIFY2(preview->paintedPageCount() <= 6, qPrintable(QString::number(preview->paintedPageCount())));
    QCOMPARE(preview->currentPage(), 0);
    window.action(QStringLiteral("dxBarLargeButtonPaginaSiguiente"))->trigger();
    window.action(QStringLiteral("dxBarLargeButtonPaginaSiguiente"))->trigger();
    QCOMPARE(preview->currentPage(), 2);
    window.action(QStringLiteral("dxBarLargeButtonPaginaAnterior"))->trigger();
    QCOMPARE(preview->currentPage(), 1);
    // A page past the end is held to the last page.
    preview->setCurrentPage(printer.pageCount() + 5);
    QCOMPARE(preview->currentPage(), printer.pageCount() - 1);
}

void GridPrinterTest::previewExportsAndClosesWithEsc()
{
    Grid grid(120, 2, 150);
    GridPrinter printer(&grid.view, QStringLiteral("Diario"));
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("exportado.pdf"));
    // The export question is answered with path, without a dialog.
    TQvdxfmPreviewWdxBar::setExportAsk([&](QWidget *, const QString &) { return path; });
    TQvdxfmPreviewWdxBar window(printer, QStringLiteral("Diario"));
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    window.action(QStringLiteral("dxBarLargeButtonPDFExport"))->trigger();
    // The exported file has as many pages as the printer gives.
    QCOMPARE(pdfPages(path).size(), printer.pageCount());
    QTest::keyClick(&window, Qt::Key_Escape);
    QVERIFY(!window.isVisible());
}

QTEST_MAIN(GridPrinterTest)
#include "tst_gridprinter.moc"
