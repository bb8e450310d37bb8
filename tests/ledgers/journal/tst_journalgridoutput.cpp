// The journal list printed ("Imprimir listado...", exported to PDF from its preview) and exported
// ("Exportar a Excel") from the real window: what comes out is what the grid shows, the running
// balance and the amounts' format included; read back with pdftotext and openpyxl.
#include "ledgers/ListWindowFixture.h"

#include "core/SettingsAccess.h"
#include "ledgers/journal/QvDBFormListDiario.h"
#include "platform/db/SqlDates.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/GridCells.h"
#include "platform/ui/GridPrinter.h"
#include "platform/ui/QvdxfmPreviewWdxBar.h"

#include <QAction>
#include <QApplication>
#include <QHeaderView>
#include <QMdiArea>
#include <QProcess>
#include <QRegularExpression>
#include <QTimer>
#include <cmath>

using namespace listfixture;

namespace {

// This waits up to a minute and returns standard output decoded as UTF-8. Standard error and the
// exit code are not read.
QString run(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.start(program, arguments);
    process.waitForFinished(60000);
    return QString::fromUtf8(process.readAllStandardOutput());
}

// The journal of three entries, listed with every row shown.
struct Journal {
    // Two entries share a date, and the third is a large negative one. The refresh action fills
    // the grid before any test reads it.
    Journal()
    {
        add("2508120001", "2025-08-12T00:00:00", 10.0, "Luz");
        add("2508120002", "2025-08-12T00:00:00", -80.3, "Ropa");
        add("2512240001", "2025-12-24T00:00:00", -1234567.89, "Ropa");
        area.resize(1400, 700);
        area.show();
        list = new TQvDBFormListDiario(company.context());
        // The area wraps the list in a subwindow, which takes ownership of it, so list is never
        // deleted here.
        area.addSubWindow(list);
        list->showMaximized();
        list->action("ActionRefrescar")->trigger();
    }
    void add(const QString &key, const QString &date, double amount, const QString &conceptText)
    {
        company.db().execute("INSERT INTO DIARIO (ID_DIARIO, Fecha, Importe, ID_CONCEPTOS_BASE, CONCEPTOSConcepto) "
                             "VALUES (?, ?, ?, '-', ?)",
                             {key, parvela::db::canonicalDateText(QDateTime::fromString(date, Qt::ISODate)), amount, conceptText});
    }
    parvela::ui::DataGrid &grid() const { return *list->grid(); }
    // Puts the column last, and widens Detalle so that every other column just fits the width of
    // a printed page: the column is left over for a page of its own.
    void placeLast(const QString &column) const
    {
        QHeaderView *header = grid().horizontalHeader();
        const int logical = grid().columnOf(column);
        header->setSectionHidden(logical, false);
        header->moveSection(header->visualIndex(logical), header->count() - 1);
        const int detail = grid().columnOf(QStringLiteral("CONCEPTOSDetalle"));
        int others = 0;
        // This adds up the widths of the visible columns other than the placed one and Detalle.
        for (int c = 0; c < header->count(); ++c)
            others += c == logical || c == detail || header->isSectionHidden(c) ? 0 : header->sectionSize(c);
        const parvela::ui::GridPrinter printer(&grid(), QString());
        // The page's paintable width in points is converted to grid pixels as points*dpi/72. For
        // example, 540 pt at 96 dpi gives 720 px.
        const int pagePixels = int(printer.pageLayout().paintRect(QPageLayout::Point).width() * grid().logicalDpiX() / 72.0);
        // Ten pixels are kept spare, so every other column plus Detalle fits the first page and
        // the placed column starts a page of its own.
        header->resizeSection(detail, pagePixels - others - 10);
    }
    // "Imprimir listado...", then "Exportar" in the preview: the pages' texts.
    QStringList printedPages(const QString &path) const
    {
        // The export question is answered with the given path, so no file dialog opens.
        parvela::ui::TQvdxfmPreviewWdxBar::setExportAsk([path](QWidget *, const QString &) { return path; });
        // The zero timer fires inside the event loop that the print action enters. If no modal
        // preview is active then, it does nothing; otherwise it exports to PDF and closes the
        // preview.
        QTimer::singleShot(0, [] {
            auto *preview = qobject_cast<parvela::ui::TQvdxfmPreviewWdxBar *>(QApplication::activeModalWidget());
            if (!preview)
                return;
            preview->action(QStringLiteral("dxBarLargeButtonPDFExport"))->trigger();
            preview->reject();
        });
        list->action("ActionPrintGrid")->trigger();
        // pdftotext with -layout writes to standard output. The pages are split at form feeds, and
        // the empty piece after the last one is dropped.
        QStringList pages = run(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), path, QStringLiteral("-")})
                                .split(QLatin1Char('\f'));
        if (!pages.isEmpty() && pages.last().trimmed().isEmpty())
            pages.removeLast();
        return pages;
    }

    Company company;
    QMdiArea area;
    TQvDBFormListDiario *list = nullptr;
};

} // namespace

class TestJournalGridOutput : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::Spanish, QLocale::Spain)); }
    void init()
    {
        // Each test starts with settings where VerTodos is true and every other column is null.
        // cleanup drops the override.
        m_settings.emplace(SettingsSourceHook(), [](const QString &column) {
            return column == QLatin1String("VerTodos") ? QVariant(true) : QVariant();
        });
    }
    void cleanup() { m_settings.reset(); }

    void printedAsShown_data() { parvela::testing::addBackEndRows(); }
    void printedAsShown();
    void emptyLeftoverColumnAddsNoPages_data();
    void emptyLeftoverColumnAddsNoPages();
    void amountsOnOneLineAndReadable_data();
    void amountsOnOneLineAndReadable();
    void spreadsheetAsShown_data() { parvela::testing::addBackEndRows(); }
    void spreadsheetAsShown();

private:
    std::optional<parvela::system::HookOverride<SettingsSource>> m_settings;
};

// Every row with its date, its amount in the grid's format and its running balance.
void TestJournalGridOutput::printedAsShown()
{
    Journal journal;
    QTemporaryDir dir;
    const QStringList pages = journal.printedPages(dir.filePath(QStringLiteral("diario.pdf")));
    QCOMPARE(pages.size(), 1);
    const QString page = pages.first();
    // A run of spaces separates the fields, and the thousands dots are escaped for the regular
    // expression. The balances are 10, 10-80.3 = -70.3, and -70.3-1234567.89 = -1234638.19.
    for (const char *line : {"12/08/2025 +Luz +10,00 € +10,00 €", "12/08/2025 +Ropa +-80,30 € +-70,30 €",
                             "24/12/2025 +Ropa +-1\\.234\\.567,89 € +-1\\.234\\.638,19 €"})
        QVERIFY2(page.contains(QRegularExpression(QString::fromUtf8(line))), qPrintable(QString::fromUtf8(line) + '\n' + page));
}

void TestJournalGridOutput::emptyLeftoverColumnAddsNoPages_data()
{
    QTest::addColumn<QString>("backEnd");
    QTest::addColumn<QString>("lastColumn");
    QTest::addColumn<int>("pages");
    // No entry sets ID_REMITENTES, so the column is empty in every row and its page of its own is
    // left out.
    QTest::newRow("empty Cód. Remitente alone") << QStringLiteral("sqlite") << QStringLiteral("ID_REMITENTES") << 1;
    // Saldo has text in every row, so its page is printed as a second page.
    QTest::newRow("Saldo alone") << QStringLiteral("sqlite") << QStringLiteral("Saldo") << 2;
}

// A column left over for a page of its own is printed there only when some row shows something in it.
void TestJournalGridOutput::emptyLeftoverColumnAddsNoPages()
{
    QFETCH(QString, lastColumn);
    QFETCH(int, pages);
    Journal journal;
    journal.placeLast(lastColumn);
    QTemporaryDir dir;
    const QStringList printed = journal.printedPages(dir.filePath(QStringLiteral("diario.pdf")));
    QCOMPARE(printed.size(), pages);
    // Importe stays on the first page, whichever column is left over.
    QVERIFY2(printed.first().contains(QStringLiteral("-80,30 €")), qPrintable(printed.join("\n----\n")));
}

// Importe and Saldo right-aligned and wide enough for their widest text; a negative amount on the
// current row, drawn over the skin's teal highlight, stays red and readable.
void TestJournalGridOutput::amountsOnOneLineAndReadable_data()
{
    QTest::addColumn<QString>("backEnd");
    QTest::addColumn<QColor>("highlight");
    QTest::newRow("Parvela teal") << QStringLiteral("sqlite") << QColor(0x1b, 0x8a, 0x8f);
    QTest::newRow("Noche teal") << QStringLiteral("sqlite") << QColor(0x2f, 0xa5, 0x9c);
}

void TestJournalGridOutput::amountsOnOneLineAndReadable()
{
    QFETCH(QColor, highlight);
    Journal journal;
    parvela::ui::DataGrid &grid = journal.grid();
    // Only the highlight colour is replaced, so the current row is drawn over the given colour.
    QPalette palette = grid.palette();
    palette.setColor(QPalette::Highlight, highlight);
    grid.setPalette(palette);
    const QAbstractItemModel *model = grid.model();
    for (const QString &name : {QStringLiteral("Importe"), QStringLiteral("Saldo")}) {
        const int column = grid.columnOf(name);
        for (int row = 0; row < model->rowCount(); ++row) {
            const QModelIndex index = model->index(row, column);
            const QString text = parvela::ui::shownText(&grid, index);
            // The column must be strictly wider than the widest text shown in it, and that text
            // must be right-aligned.
            QVERIFY2(grid.columnWidth(column) > grid.fontMetrics().horizontalAdvance(text), qPrintable(name + ' ' + text));
            QCOMPARE(parvela::ui::shownAlignment(&grid, index) & Qt::AlignHorizontal_Mask, Qt::AlignRight);
        }
    }
    // The newest entry (-1.234.567,89) is the current row: its amount's pixels against the highlight.
    QVERIFY(QTest::qWaitForWindowExposed(&journal.area));
    grid.setFocus();
    // The current index is on row 0, the newest entry. The Importe cell of the same row is
    // grabbed.
    grid.setCurrentIndex(model->index(0, grid.columnOf(QStringLiteral("Fecha"))));
    const QRect cell = grid.visualRect(model->index(0, grid.columnOf(QStringLiteral("Importe"))));
    const QImage image = grid.viewport()->grab(cell).toImage();
    // The background is sampled one pixel in from the left edge at mid height, where no text is
    // drawn.
    const QColor background = image.pixelColor(1, image.height() / 2);
    const auto luminance = [](const QColor &c) {
        // sRGB channels are linearised and weighted into a relative luminance. The contrast is
        // then the ratio of the lighter and darker luminances, each plus 0.05.
        const auto channel = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
        return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
    };
    const auto contrast = [&](const QColor &a, const QColor &b) {
        const double la = luminance(a), lb = luminance(b);
        return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
    };
    // The loop starts from the background and keeps the pixel that contrasts most with it, which
    // is taken as the text colour.
    QColor text = background;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (contrast(image.pixelColor(x, y), background) > contrast(text, background))
                text = image.pixelColor(x, y);
        }
    }
    QVERIFY2(contrast(text, background) >= 3.0, qPrintable(text.name() + " on " + background.name()));
    // Red must exceed both green and blue by more than 40, so the amount stays red over the
    // highlight.
    QVERIFY2(text.red() > text.green() + 40 && text.red() > text.blue() + 40, qPrintable(text.name()));
}

// Dates as date cells in the short date form, amounts and balances as numbers, after a quick search.
void TestJournalGridOutput::spreadsheetAsShown()
{
    Journal journal;
    journal.list->findChild<QLineEdit *>("cxTextEditSearch")->setText("Ropa");
    // The search's delay timer slot is called directly, so the filter applies without waiting.
    journal.list->TimerDelayTimer();
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("diario.xlsx"));
    // The export dialog is answered with the path and filter index 1, with no file dialog shown.
    journal.company.module->gridExportDialog().setAskFile(
        [path](QWidget *, const QString &, const QStringList &, QString &fileName, int &filterIndex) {
            fileName = path;
            filterIndex = 1;
            return true;
        });
    journal.list->action("ActionExcel")->trigger();
    // The script prints dates with their number format, other values with repr, and skips empty
    // cells.
    const QString cells = run(QStringLiteral("/usr/bin/python3"),
                              {QStringLiteral("-c"),
                               QStringLiteral("import openpyxl\nws = openpyxl.load_workbook('%1').active\n"
                                              "for row in ws.iter_rows():\n"
                                              "  print('|'.join('%s:%s' % (c.value, c.number_format) if c.is_date else repr(c.value)"
                                              " for c in row if c.value is not None))").arg(path)});
    // Only the two "Ropa" rows remain. Their balances are -80.3, then -80.3-1234567.89 =
    // -1234648.19, so only the rows shown count.
    QCOMPARE(cells.split(QLatin1Char('\n'), Qt::SkipEmptyParts),
             QStringList({"'Fecha'|'Cuenta'|'Concepto'|'Detalle'|'Remitente'|'Importe'|'Saldo'",
                          "2025-12-24 00:00:00:dd/mm/yyyy|'Ropa'|-1234567.89|-1234648.19",
                          "2025-08-12 00:00:00:dd/mm/yyyy|'Ropa'|-80.3|-80.3"}));
}

QTEST_MAIN(TestJournalGridOutput)
#include "tst_journalgridoutput.moc"
