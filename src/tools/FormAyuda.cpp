/*
 * Builds a top-level help window: a toolbar of page and zoom actions, a PagePreview that shows
 * pages, and a status label with the current page. open loads the file through PdfPages, passes
 * its pages to the preview and refreshes the status. After that, the preview's currentPageChanged
 * signal keeps the label up to date. Esc closes the window.
 */
#include "tools/FormAyuda.h"

#include "core/Localization.h"
#include "platform/ui/PagePreview.h"
#include "platform/ui/PdfPages.h"

#include <QAction>
#include <QKeySequence>
#include <QLabel>
#include <QStatusBar>
#include <QToolBar>
#include <QVBoxLayout>

TFormAyuda::TFormAyuda(QWidget *parent)
    : QWidget(parent, Qt::Window), m_preview(new parvela::ui::PagePreview(this)), m_pages(new parvela::ui::PdfPages(this)),
      m_status(new QLabel(this))
{
    setObjectName(QStringLiteral("FormAyuda"));
    setWindowTitle(LocalizeText(QStringLiteral("Ayuda")));
    resize(900, 800);
    auto *bar = new QToolBar(this);
    bar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    // Page indexes are zero-based, so "first" is 0 and "last" is pageCount() - 1.
    addButton(bar, "ActionPrimera", "Primera", "go-first", [this] { m_preview->setCurrentPage(0); });
    addButton(bar, "ActionAnterior", "Página anterior", "go-previous", [this] { m_preview->priorPage(); });
    addButton(bar, "ActionSiguiente", "Página siguiente", "go-next", [this] { m_preview->nextPage(); });
    addButton(bar, "ActionUltima", "Última", "go-last", [this] { m_preview->setCurrentPage(m_preview->pageCount() - 1); });
    bar->addSeparator();
    addButton(bar, "ActionReducir", "Reducir", "zoom-out", [this] { m_preview->zoomOut(); });
    addButton(bar, "ActionAmpliar", "Ampliar", "zoom-in", [this] { m_preview->zoomIn(); });
    addButton(bar, "ActionZoomWidth", "Ancho de página", "zoom-fit-width", [this] { m_preview->fitWidth(); });
    bar->addSeparator();
    addButton(bar, "ActionCerrar", "Cerrar", "window-close", [this] { close(); });

    auto *status = new QStatusBar(this);
    status->setSizeGripEnabled(false);
    status->addPermanentWidget(m_status);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(bar);
    layout->addWidget(m_preview, 1);
    layout->addWidget(status);
    // Fitting to the width is chosen before any document is loaded, so the first pages shown
    // already fill the window's width.
    m_preview->fitWidth();
    connect(m_preview, &parvela::ui::PagePreview::currentPageChanged, this, &TFormAyuda::updateStatus);
    auto *closing = new QAction(this);
    // Added to the window itself, so Esc works wherever the focus is inside it.
    closing->setShortcut(QKeySequence(Qt::Key_Escape));
    connect(closing, &QAction::triggered, this, &QWidget::close);
    addAction(closing);
}

void TFormAyuda::addButton(QToolBar *bar, const char *name, const char *caption, const char *icon, const std::function<void()> &run)
{
    // The caption is localized from its UTF-8 source text, and the icon comes from the current
    // icon theme by name.
    QAction *action = bar->addAction(QIcon::fromTheme(QString::fromLatin1(icon)), LocalizeText(QString::fromUtf8(caption)));
    action->setObjectName(QString::fromLatin1(name));
    connect(action, &QAction::triggered, this, run);
}

bool TFormAyuda::open(const QString &path)
{
    // When loading fails, the preview and status are left untouched.
    if (!m_pages->load(path))
        return false;
    m_pages->showIn(*m_preview);
    updateStatus();
    return true;
}

QString TFormAyuda::pageStatus() const
{
    return m_status->text();
}

void TFormAyuda::updateStatus()
{
    // The preview counts pages from 0, so 1 is added to the shown number. The first page of 12
    // reads "Página 1 de 12" before localization.
    m_status->setText(LocalizeText(QStringLiteral("Página %1 de %2")).arg(m_preview->currentPage() + 1).arg(m_preview->pageCount()));
}
