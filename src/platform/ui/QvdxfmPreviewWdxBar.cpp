/*
 * Builds the print preview dialog: a ribbon of actions over a PagePreview that paints the
 * document's pages. The constructor builds the ribbon from a table, gives the preview the
 * document's pages and translates the captions. Each ribbon action calls a handler that prints,
 * exports, opens the page setup or forwards to the preview's zoom and paging. A new page layout
 * lays the document out again and sets the pages anew. Print and export failures are shown through
 * runShowingFailures.
 */
#include "platform/ui/QvdxfmPreviewWdxBar.h"

#include "platform/text/Translate.h"
#include "platform/ui/FailureBox.h"
#include "platform/ui/GridPrinter.h"
#include "platform/ui/PagePreview.h"
#include "platform/ui/PagedDocument.h"
#include "platform/ui/RibbonBar.h"
#include "platform/ui/ThemeIcons.h"

#include <QAbstractItemView>
#include <QAction>
#include <QDir>
#include <QEvent>
#include <QFileDialog>
#include <QPageSetupDialog>
#include <QPrintDialog>
#include <QPrinter>
#include <QToolButton>
#include <QVBoxLayout>
#include <stdexcept>

namespace parvela::ui {

namespace {
TQvdxfmPreviewWdxBar::FileAsk &exportAsk()
{
    // One asking function for the whole program, held in a function-local static so that
    // setExportAsk can replace the save dialog.
    static TQvdxfmPreviewWdxBar::FileAsk ask = [](QWidget *parent, const QString &suggested) {
        return QFileDialog::getSaveFileName(parent, text::translate(QStringLiteral("Exportar a PDF")), suggested,
                                            QStringLiteral("PDF (*.pdf)"));
    };
    return ask;
}

// The buttons: name, caption, hint, icon, and the group they stand in (a null name begins a run).
struct Button {
    const char *name;
    const char *caption;
    const char *hint;
    const char *icon;
    void (TQvdxfmPreviewWdxBar::*handler)();
};
} // namespace

void TQvdxfmPreviewWdxBar::setExportAsk(FileAsk ask) { exportAsk() = std::move(ask); }

TQvdxfmPreviewWdxBar::TQvdxfmPreviewWdxBar(PagedDocument &document, const QString &title, QWidget *parent)
    : QDialog(parent, Qt::Window), m_document(document), m_title(title)
{
    setObjectName(QStringLiteral("QvdxfmPreviewWdxBar"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_ribbon = new RibbonBar(this);
    m_ribbon->setObjectName(QStringLiteral("dxRibbon1"));
    m_ribbon->applicationButton()->hide();
    layout->addWidget(m_ribbon);
    m_preview = new PagePreview(this);
    m_preview->setObjectName(QStringLiteral("Preview"));
    layout->addWidget(m_preview, 1);
    buildRibbon();
    documentChanged();
    // Runs after buildRibbon, so every action's source caption already exists to be translated.
    retranslate();
    // At least as wide as the ribbon, so that no caption is cut.
    resize(std::max(733, m_ribbon->sizeHint().width()), 560);
}

QAction *TQvdxfmPreviewWdxBar::addButton(const char *name, const char *caption, const char *hint, const char *icon,
                                          void (TQvdxfmPreviewWdxBar::*handler)())
{
    auto *action = new QAction(themeIcon(QString::fromLatin1(icon)), QString::fromUtf8(caption), this);
    action->setObjectName(QString::fromLatin1(name));
    // The untranslated caption and hint are kept so that retranslate can translate them again on
    // each language change.
    action->setProperty("sourceCaption", QString::fromUtf8(caption));
    action->setProperty("sourceHint", QString::fromUtf8(hint));
    connect(action, &QAction::triggered, this, handler);
    return action;
}

void TQvdxfmPreviewWdxBar::buildRibbon()
{
    RibbonPage *page = m_ribbon->addPage(QStringLiteral("Vista preliminar"));
    using W = TQvdxfmPreviewWdxBar;
    struct Group {
        const char *title;
        QList<Button> buttons;   // a button with a null name begins a run after a divider
    };
    // Each entry becomes a ribbon group. An all-null button starts a new run after a divider; Zoom
    // gets Reducir, Ampliar, a divider, then 100%, fit page and page width.
    const Group groups[] = {
        {"Imprimir",
         {{"dxBarLargeButtonImprimir", "Imprimir", "Imprimir", "document-print", &W::printDirect},
          {"dxBarLargeButtonImprimirDlg", "Opciones", "Opciones de impresión", "document-print-preview", &W::printWithDialog},
          {nullptr, nullptr, nullptr, nullptr, nullptr},
          {"dxBarLargeButtonPDFExport", "Exportar", "Exportar", "document-export", &W::exportPdf}}},
        {"Zoom",
         {{"dxBarLargeButtonZoomReducir", "Reducir", "Reducir", "zoom-out", &W::zoomOut},
          {"dxBarLargeButtonZoomAmpliar", "Ampliar", "Ampliar", "zoom-in", &W::zoomIn},
          {nullptr, nullptr, nullptr, nullptr, nullptr},
          {"dxBarLargeButton4", "100%", "100%", "zoom-original", &W::zoom100},
          {"dxBarLargeButton5", "Ajustar página", "Ajustar página", "zoom-fit-best", &W::zoomFit},
          {"dxBarLargeButton6", "Ancho de página", "Ancho de página", "zoom-fit-width", &W::zoomWidth}}},
        {"Vista previa",
         {{"dxBarLargeButtonPaginaAnterior", "Página anterior", "Página anterior", "go-previous", &W::priorPage},
          {"dxBarLargeButtonPaginaSiguiente", "Página siguiente", "Página siguiente", "go-next", &W::nextPage}}},
        {"Configurar", {{"dxBarLargeButtonConfig", "Diseñar...", "Diseñar", "document-properties", &W::designPage}}},
    };
    for (const Group &group : groups) {
        RibbonGroup *ribbonGroup = page->addGroup(QString::fromUtf8(group.title));
        for (const Button &button : group.buttons) {
            if (!button.name)
                ribbonGroup->beginRun();
            else
                ribbonGroup->addLargeButton(addButton(button.name, button.caption, button.hint, button.icon, button.handler));
        }
    }
}

QAction *TQvdxfmPreviewWdxBar::action(const QString &name) const { return findChild<QAction *>(name); }

void TQvdxfmPreviewWdxBar::retranslate()
{
    setWindowTitle(text::translate(QStringLiteral("Vista Preliminar")));
    m_ribbon->retranslate(&text::translate);
    for (QAction *action : findChildren<QAction *>()) {
        const QString caption = action->property("sourceCaption").toString();
        // Actions without a source caption, that is, not made by addButton, keep their text.
        if (caption.isEmpty())
            continue;
        // "100%" stays as it is; every other caption and each hint go through the translator.
        action->setText(caption == QLatin1String("100%") ? caption : text::translate(caption));
        action->setToolTip(text::translate(action->property("sourceHint").toString()));
    }
}

void TQvdxfmPreviewWdxBar::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    QDialog::changeEvent(event);
}

// The first show is maximised; later ones keep the size the user gave it.
void TQvdxfmPreviewWdxBar::showEvent(QShowEvent *event)
{
    if (!m_activated) {
        m_activated = true;
        setWindowState(windowState() | Qt::WindowMaximized);
    }
    QDialog::showEvent(event);
}

void TQvdxfmPreviewWdxBar::documentChanged()
{
    // The painter holds the document's address, so the document, which the caller owns, must
    // outlive this dialog.
    const PagedDocument *document = &m_document;
    m_preview->setPages(m_document.pageCount(), m_document.pageSize(),
                        [document](QPainter &painter, int page) { document->paintPage(painter, page); });
}

void TQvdxfmPreviewWdxBar::printDirect()
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(m_title);
    // Prints with the printer's own settings, not the document's page layout, unlike
    // printWithDialog; a failure thrown by print is shown over this window.
    runShowingFailures(this, [&] { m_document.print(&printer); });
}

void TQvdxfmPreviewWdxBar::printWithDialog()
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(m_title);
    // The dialog starts from the document's layout; a cancel prints nothing.
    printer.setPageLayout(m_document.pageLayout());
    QPrintDialog dialog(&printer, this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    runShowingFailures(this, [&] { m_document.print(&printer); });
}

void TQvdxfmPreviewWdxBar::exportPdf()
{
    // Suggests the title plus ".pdf" in the home folder; an empty answer, as from a cancelled
    // dialog, exports nothing.
    const QString path = exportAsk()(this, QDir::home().filePath(m_title + QStringLiteral(".pdf")));
    if (path.isEmpty())
        return;
    runShowingFailures(this, [&] { writePdf(m_document, path, m_title); });
}

// The page setup: another paper, orientation or margins lays the pages out again.
void TQvdxfmPreviewWdxBar::designPage()
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setPageLayout(m_document.pageLayout());
    QPageSetupDialog dialog(&printer, this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    m_document.setPageLayout(printer.pageLayout());
    // The document was laid out anew, so the preview gets the new page count and size.
    documentChanged();
}

// These forward to the preview, which keeps the zoom within its minimum and maximum.
void TQvdxfmPreviewWdxBar::zoomOut() { m_preview->zoomOut(); }
void TQvdxfmPreviewWdxBar::zoomIn() { m_preview->zoomIn(); }
void TQvdxfmPreviewWdxBar::zoom100() { m_preview->setZoom(100); }
void TQvdxfmPreviewWdxBar::zoomFit() { m_preview->fitPage(); }
void TQvdxfmPreviewWdxBar::zoomWidth() { m_preview->fitWidth(); }
void TQvdxfmPreviewWdxBar::priorPage() { m_preview->priorPage(); }
void TQvdxfmPreviewWdxBar::nextPage() { m_preview->nextPage(); }

void showGridPreview(QAbstractItemView *grid, const QString &title)
{
    GridPrinter printer(grid, title);
    // The window's parent is the grid's top window, and exec blocks until it closes, so the
    // GridPrinter on the stack lives exactly as long as the window needs it.
    TQvdxfmPreviewWdxBar window(printer, title, grid ? grid->window() : nullptr);
    window.exec();
}

} // namespace parvela::ui
