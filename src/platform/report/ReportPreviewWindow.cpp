/*
 * A dialog that shows a prepared report's pages in a PagePreview and offers printing and export.
 * The constructor builds a toolbar of actions through addAction, so each action runs with a
 * ScopedCursor held. setReport and pagesAdded pass the pages to the preview and refresh the "page
 * n of m" status, which also follows the preview's page changes. The print and export actions are
 * gathered in m_output so that setComplete can turn them on and off together. print and exportAs
 * both run their output under a ReportProgress and report failures through runShowingFailures.
 */
#include "platform/report/ReportPreviewWindow.h"

#include "platform/report/PreparedReport.h"
#include "platform/report/ReportExport.h"
#include "platform/report/ReportPainter.h"
#include "platform/report/ReportPages.h"
#include "platform/report/ReportProgress.h"
#include "platform/report/TemplateXml.h"
#include "platform/text/Translate.h"
#include "platform/ui/FailureBox.h"
#include "platform/ui/PagePreview.h"
#include "platform/ui/ScopedCursor.h"

#include <QAction>
#include <QApplication>
#include <QFileDialog>
#include <QLabel>
#include <QMenu>
#include <QPrintDialog>
#include <QPrinter>
#include <QStatusBar>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace parvela::report {

using text::translate;

ReportPreviewWindow::ReportPreviewWindow(QWidget *parent)
    : QDialog(parent), m_preview(new ui::PagePreview(this)), m_status(new QLabel(this))
{
    setObjectName(QStringLiteral("FormPreview"));
    setWindowTitle(translate(QStringLiteral("Vista preliminar")));
    setWindowFlags(windowFlags() | Qt::WindowMaximizeButtonHint | Qt::WindowMinimizeButtonHint);
    setMinimumSize(800, 600);
    resize(979, 564);

    auto *bar = new QToolBar(this);
    bar->setObjectName(QStringLiteral("dxRibbon1"));
    bar->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    bar->setIconSize(QSize(32, 32));
    // m_output gathers the print, print-options and export actions so setComplete can switch them
    // together.
    m_output.push_back(addAction(bar, "ActionImprimir", translate(QStringLiteral("Imprimir")), "document-print", [this] { print(false); }));
    m_output.push_back(addAction(bar, "ActionConfigurarImpresora", translate(QStringLiteral("Opciones")), "document-print-preview",
                                 [this] { print(true); }));
    // A plain click on the export button writes format 0; the menu below offers every format by
    // its index.
    QAction *exportAction = addAction(bar, "ActionExportar", translate(QStringLiteral("Exportar")), "document-export", [this] { exportAs(0); });
    auto *formats = new QMenu(this);
    for (int i = 0; i < exportFormatCount; ++i) {
        QAction *format = formats->addAction(translate(exportFormatName(ExportFormat(i))));
        // Each menu entry keeps its format index as the action's data.
        format->setData(i);
        connect(format, &QAction::triggered, this, [this, i] { exportAs(i); });
    }
    exportAction->setMenu(formats);
    m_output.push_back(exportAction);
    // The split popup mode keeps a click on the button separate from opening the menu; when no
    // tool button is found, the menu stays attached without it.
    if (auto *button = qobject_cast<QToolButton *>(bar->widgetForAction(exportAction)))
        button->setPopupMode(QToolButton::MenuButtonPopup);
    bar->addSeparator();
    addAction(bar, "ActionReducir", translate(QStringLiteral("Reducir")), "zoom-out", [this] { m_preview->zoomOut(); });
    addAction(bar, "ActionAmpliar", translate(QStringLiteral("Ampliar")), "zoom-in", [this] { m_preview->zoomIn(); });
    addAction(bar, "ActionZoom100", QStringLiteral("100%"), "zoom-original", [this] { m_preview->setZoom(100); });
    addAction(bar, "ActionZoomFit", translate(QStringLiteral("Ajustar página")), "zoom-fit-best",
              [this] { m_preview->fitPage(); });
    addAction(bar, "ActionZoomWidth", translate(QStringLiteral("Ancho de página")), "zoom-fit-width",
              [this] { m_preview->fitWidth(); });
    bar->addSeparator();
    // PagePreview counts pages from 0; the status adds 1 when it shows the number.
    addAction(bar, "ActionPrimera", translate(QStringLiteral("Primera")), "go-first", [this] { m_preview->setCurrentPage(0); });
    addAction(bar, "ActionAnterior", translate(QStringLiteral("Página anterior")), "go-previous",
              [this] { m_preview->priorPage(); });
    addAction(bar, "ActionSiguiente", translate(QStringLiteral("Página siguiente")), "go-next",
              [this] { m_preview->nextPage(); });
    addAction(bar, "ActionUltima", translate(QStringLiteral("Última")), "go-last", [this] { m_preview->setCurrentPage(m_preview->pageCount() - 1); });
    bar->addSeparator();
    addAction(bar, "ActionSalir", translate(QStringLiteral("Cerrar")), "window-close", [this] { reject(); });

    auto *statusBar = new QStatusBar(this);
    statusBar->setObjectName(QStringLiteral("dxRibbonStatusBar1"));
    statusBar->setSizeGripEnabled(false);
    statusBar->addPermanentWidget(m_status);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(bar);
    layout->addWidget(m_preview, 1);
    layout->addWidget(statusBar);
    // The window opens fitted to the page width.
    m_preview->fitWidth();
    // The status follows every page change in the preview; the call after it fills the status once
    // at the start.
    connect(m_preview, &ui::PagePreview::currentPageChanged, this, [this] { updatePageStatus(); });
    updatePageStatus();
}

QAction *ReportPreviewWindow::addAction(QToolBar *bar, const char *name, const QString &caption, const char *icon, std::function<void()> run)
{
    auto *action = new QAction(QIcon::fromTheme(QString::fromLatin1(icon)), caption, this);
    action->setObjectName(QString::fromLatin1(name));
    // The action's function is moved into the slot, and the cursor is held while it runs; the
    // dialogs in print and exportAs switch to an arrow cursor while they wait for the person.
    connect(action, &QAction::triggered, this, [run = std::move(run)] {
        const ui::ScopedCursor waiting;
        run();
    });
    bar->addAction(action);
    return action;
}

void ReportPreviewWindow::setReport(const PreparedReport *report, const QString &title)
{
    m_report = report;
    m_title = title;
    // Only the pages and the status change here; whether output is allowed is set apart, through
    // setComplete.
    showReportPages(*m_preview, report);
    updatePageStatus();
}

void ReportPreviewWindow::pagesAdded()
{
    showMorePages(*m_preview, m_report);
    updatePageStatus();
}

void ReportPreviewWindow::setComplete(bool complete)
{
    for (QAction *action : m_output)
        action->setEnabled(complete);
}

void ReportPreviewWindow::updatePageStatus()
{
    // With the preview on index 0 of 12 pages this shows "Página 1 de 12", through translation.
    m_status->setText(translate(QStringLiteral("Página ")) + QString::number(m_preview->currentPage() + 1) + translate(QStringLiteral(" de "))
                      + QString::number(m_preview->pageCount()));
}

void ReportPreviewWindow::print(bool showDialog)
{
    if (!m_report)
        return;
    // Pages are painted at the printer's full resolution.
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(m_title);
    if (showDialog) {
        // An arrow cursor while the print dialog waits for the person, over the action's own
        // cursor.
        const ui::ScopedCursor asking(Qt::ArrowCursor);
        QPrintDialog dialog(&printer, this);
        // The dialog offers pages numbered from 1 to the report's page count.
        dialog.setMinMax(1, m_report->pageCount());
        if (dialog.exec() != QDialog::Accepted)
            return;
    }
    // The printer reports 0 when no range was chosen. Pages 3 to 5 give first 2 and last 4; no
    // range gives 0 and -1, which reach the last page.
    const int first = printer.fromPage() > 0 ? printer.fromPage() - 1 : 0;
    const int last = printer.toPage() > 0 ? printer.toPage() - 1 : -1;
    // The progress window lasts until print returns and can stop the printing between pages.
    ReportProgress progress(this, m_title);
    // A false result from printReport is thrown as a ReportError inside the function handed to
    // runShowingFailures.
    ui::runShowingFailures(this, [&] {
        if (!printReport(*m_report, printer, first, last, progress.printing()))
            throw ReportError(translate(QStringLiteral("No se puede imprimir el informe.")));
    });
}

void ReportPreviewWindow::exportAs(int index)
{
    if (!m_report)
        return;
    // An index outside the formats is brought inside; 99 becomes the last format.
    const auto format = ExportFormat(std::clamp(index, 0, exportFormatCount - 1));
    const QString suffix = exportSuffix(format);
    QString path;
    {
        const ui::ScopedCursor asking(Qt::ArrowCursor);
        // The suggested name is the title with the format's suffix, and the filter lists only that
        // suffix.
        path = QFileDialog::getSaveFileName(this, translate(QStringLiteral("Exportar")), m_title + QLatin1Char('.') + suffix,
                                            QStringLiteral("%1 (*.%2)").arg(translate(exportFormatName(format)), suffix));
    }
    // An empty path means the save dialog was cancelled.
    if (path.isEmpty())
        return;
    // The suffix is added only when the name has none, so "ventas" becomes "ventas" plus the
    // format's suffix, while a name with another suffix is kept as typed.
    if (QFileInfo(path).suffix().isEmpty())
        path += QLatin1Char('.') + suffix;
    ReportProgress progress(this, m_title);
    ui::runShowingFailures(this, [&] { exportReport(*m_report, format, path, m_title, progress.writing()); });
}

} // namespace parvela::report
