/*
 * Prepares a report template through a ReportEngine and shows its pages in a PagePreview as they
 * are made. A ribbon offers print, export, send, zoom, paging, find, models and design. A request
 * enters through ExecuteReport, which binds the data sets, loads the template from the store and
 * then exports a PDF, previews, or prints; InstallFormPreview routes the report window hook to it.
 * Actions that need pages go through whenPrepared: while the engine is still preparing they queue
 * in m_deferred, and prepareAndShow runs them once preparation ends. m_morePages limits how often
 * new pages join the preview, and the find state (m_mark, m_findPage, m_findItem) is reset by
 * every preparation.
 */
#include "reports/FormPreview.h"

#include "core/ApplicationContext.h"
#include "core/FailureMessages.h"
#include "core/Localization.h"
#include "core/MessageDialogs.h"
#include "core/MailService.h"
#include "core/ReportRequests.h"
#include "core/SettingsRow.h"
#include "platform/db/DbError.h"
#include "platform/report/ReportEngine.h"
#include "platform/report/ReportExport.h"
#include "platform/report/ReportModel.h"
#include "platform/report/ReportPainter.h"
#include "platform/report/ReportPages.h"
#include "platform/ui/PagePreview.h"
#include "platform/report/TemplateXml.h"
#include "platform/script/DataSetAdapter.h"
#include "platform/system/LogCategories.h"
#include "platform/text/PathResolver.h"
#include "platform/ui/RibbonBar.h"
#include "platform/ui/ThemeIcons.h"
#include "platform/report/ReportPreviewWindow.h"
#include "platform/report/ReportProgress.h"
#include "reports/ReportDesigner.h"
#include "reports/ReportKey.h"
#include "reports/ReportPdfSignature.h"

#include <QAction>
#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QScopeGuard>
#include <QScreen>
#include <QShortcut>
#include <QSplitter>
#include <QStatusBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

using namespace parvela;

namespace {

// The drop-down of the export button: its items in order; the number of an item is its place + 1.
struct ExportItem {
    // Caption of the drop-down item, shown untranslated.
    const char *caption;
    // File dialog name filter, passed through LocalizeText before use.
    const char *filter;
    // Suffix appended to a chosen file name that has none.
    const char *suffix;
    report::ExportFormat format;
};
// Item 1 is PDF: the "Exportar" button preselects it, exportTo signs only that format, and
// sendReport writes it.
const ExportItem exportItems[] = {
    {"PDF...", "PDF (*.pdf)", "pdf", report::ExportFormat::Pdf},
    {"JPG...", "JPEG (*.jpg)", "jpg", report::ExportFormat::Jpeg},
    {"BMP...", "Bitmap (*.bmp)", "bmp", report::ExportFormat::Bmp},
    {"HTML...", "Página web (*.htm)", "htm", report::ExportFormat::Html},
    {"CSV...", "CSV (*.csv)", "csv", report::ExportFormat::Csv},
    {"Excel...", "Excel (*.xlsx)", "xlsx", report::ExportFormat::Xlsx},
    {"TXT...", "TXT (*.txt)", "txt", report::ExportFormat::Text},
    {"XML...", "XML (*.xml)", "xml", report::ExportFormat::SpreadsheetXml},
};
constexpr int exportItemCount = int(std::size(exportItems));

// How often pages made meanwhile join the preview while a report is prepared.
constexpr int morePagesIntervalMs = 250;

// Default save-file prompt. filter is both input and output: on entry it preselects that filter if
// it is in range; after acceptance it becomes the index of the chosen filter. A cancelled dialog
// returns an empty path and leaves filter unchanged.
QString askWithDialog(QWidget *parent, const QString &caption, const QString &folder, const QStringList &filters, int &filter)
{
    QFileDialog dialog(parent, caption, folder);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setNameFilters(filters);
    if (filter >= 0 && filter < filters.size())
        dialog.selectNameFilter(filters.at(filter));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    // indexOf gives -1 when the selected filter is not in the list, and exportChosen then gives
    // up.
    filter = int(filters.indexOf(dialog.selectedNameFilter()));
    return dialog.selectedFiles().constFirst();
}

} // namespace

// The template store is built on the database and data folder, and the file prompt starts as
// askWithDialog.
TFormPreview::TFormPreview(QWidget *owner, const QString &addressBookSql, const QString &dataDir, SettingsRow *config,
                           db::Database *database)
    : QDialog(owner), m_addressBookSql(addressBookSql), m_dataDir(dataDir), m_config(config), m_store(database, dataDir),
      m_engine(std::make_unique<report::ReportEngine>()), m_askFile(&askWithDialog)
{
    setObjectName(QStringLiteral("FormPreview"));
    setWindowTitle(LocalizeText(QStringLiteral("Vista Preliminar")));
    setWindowFlags(windowFlags() | Qt::WindowMaximizeButtonHint | Qt::WindowMinimizeButtonHint);
    setMinimumSize(800, 600);
    resize(979, 564);
    setFont(QFont(QStringLiteral("Tahoma")));

    m_preview = new ui::PagePreview(this);
    m_preview->setObjectName(QStringLiteral("frxPreview"));
    // The preview opens fitted to the page width.
    m_preview->fitWidth();
    m_status = new QLabel(this);
    buildRibbon();
    auto *splitter = new QSplitter(Qt::Horizontal, this);
    splitter->setObjectName(QStringLiteral("cxSplitter1"));
    splitter->addWidget(m_preview);
    splitter->addWidget(buildModelsPanel());
    splitter->setStretchFactor(0, 1);
    // The preview takes all extra width, and the models panel starts at about a fifth of the
    // window.
    splitter->setSizes({1000, 240});

    auto *statusBar = new QStatusBar(this);
    statusBar->setObjectName(QStringLiteral("dxRibbonStatusBar1"));
    statusBar->setSizeGripEnabled(false);
    // An empty stretching label fills the left of the status bar, so the page status stays at the
    // right.
    statusBar->addWidget(new QLabel(this), 1);
    statusBar->addPermanentWidget(m_status);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_ribbon);
    layout->addWidget(splitter, 1);
    layout->addWidget(statusBar);

    connect(m_preview, &ui::PagePreview::currentPageChanged, this, [this] { UpdatePageStatus(); });
    // The first page shows at once; later ones join a few times a second, since each time the
    // scroll bar and the status are painted again.
    m_morePages.setObjectName(QStringLiteral("MorePages"));
    m_morePages.setInterval(morePagesIntervalMs);
    m_morePages.setSingleShot(true);
    connect(&m_morePages, &QTimer::timeout, this, &TFormPreview::showPagesMade);
    // The first page of a run joins the preview at once. Later ones start the single-shot timer
    // only if it is not already running, so the preview grows at most once every 250 ms.
    connect(m_engine.get(), &report::ReportEngine::pageReady, this, [this] {
        if (m_preview->pageCount() == 0)
            showPagesMade();
        else if (!m_morePages.isActive())
            m_morePages.start();
    });
    // For a template with a dialog page, the window shows only when layout starts, after the
    // person has answered. exchange clears the flag, so it shows only once.
    connect(m_engine.get(), &report::ReportEngine::layoutStarted, this, [this] {
        if (std::exchange(m_showWhenLaidOut, false))
            show();
    });
    // Closing the window (Esc, "Cerrar", the window's own button) ends a preparation under way.
    connect(this, &QDialog::finished, m_engine.get(), &report::ReportEngine::stop);
    m_modelTimer.setObjectName(QStringLiteral("Timer1"));
    // Starts after half a second of quiet and runs previewSelectedModel once.
    m_modelTimer.setInterval(500);
    m_modelTimer.setSingleShot(true);
    connect(&m_modelTimer, &QTimer::timeout, this, &TFormPreview::previewSelectedModel);
    // The models panel starts closed and the status shows before any report is loaded.
    setModelsPanelOpen(false);
    UpdatePageStatus();
}

TFormPreview::~TFormPreview() = default;

QAction *TFormPreview::makeAction(const char *name, const QString &caption, const QString &hint, const char *icon,
                                  std::function<void()> run)
{
    // Each action gets its themed icon and translated caption, and its tooltip is the hint or,
    // when the hint is empty, the caption.
    auto *action = new QAction(ui::themeIcon(QString::fromLatin1(icon)), LocalizeText(caption), this);
    action->setObjectName(QString::fromLatin1(name));
    action->setToolTip(LocalizeText(hint.isEmpty() ? caption : hint));
    // The work always runs through act, so it gets the wait cursor and its failures are shown to
    // the person.
    connect(action, &QAction::triggered, this, [this, run = std::move(run)] { act(run); });
    // Adding the action to the dialog makes its shortcut work even for actions given no button,
    // such as Primera and Última.
    QDialog::addAction(action);
    return action;
}

// Every action of the window: the hourglass until the window is idle again, and what fails (a
// printer that cannot start, a template the engine refuses) told to the person.
void TFormPreview::act(const std::function<void()> &run)
{
    // The cursor is set only under a QApplication. The zero-delay timer restores it the next time
    // the event loop runs, after any work the action queued.
    if (qobject_cast<QApplication *>(QCoreApplication::instance())) {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        QTimer::singleShot(0, qApp, [] { QApplication::restoreOverrideCursor(); });
    }
    RunShowingFailures(run);
}

void TFormPreview::buildRibbon()
{
    m_ribbon = new ui::RibbonBar(this);
    m_ribbon->setObjectName(QStringLiteral("dxRibbon1"));
    ui::RibbonPage *page = m_ribbon->addPage(QStringLiteral("Vista preliminar"));

    ui::RibbonGroup *print = page->addGroup(QStringLiteral("Imprimir"));
    // Wraps work so that it waits for every page while a preparation is under way; it runs at once
    // otherwise.
    const auto onAllPages = [this](std::function<void()> work) {
        return [this, work = std::move(work)] { whenPrepared(WhilePreparing::WaitForPages, work); };
    };
    QAction *imprimir = makeAction("ActionImprimir", QStringLiteral("Imprimir"), {}, "document-print",
                                   onAllPages([this] { printReport(false); }));
    QAction *opciones = makeAction("ActionConfigurarImpresora", QStringLiteral("Opciones"), QStringLiteral("Imprimir..."),
                                   "document-print-preview", onAllPages([this] { printReport(true); }));
    // The button itself offers every format, with PDF preselected.
    QAction *exportar = makeAction("ActionExportar", QStringLiteral("Exportar"), QStringLiteral("Exportar..."),
                                   "document-save-as", onAllPages([this] { exportChosen(1, false); }));
    auto *formats = new QMenu(this);
    formats->setObjectName(QStringLiteral("dxRibbonPopupMenu1"));
    for (int i = 0; i < exportItemCount; ++i) {
        QAction *item = formats->addAction(QString::fromUtf8(exportItems[i].caption));
        // The item's place plus one is its format number, as exportChosen and exportTo expect.
        item->setData(i + 1);  // the Tag of the item
        // Menu items are not made by makeAction, so they go through act here for the wait cursor
        // and failure messages.
        connect(item, &QAction::triggered, this, [this, i, onAllPages] { act(onAllPages([this, i] { exportChosen(i + 1, true); })); });
    }
    exportar->setMenu(formats);
    m_send = makeAction("ActionSend", QStringLiteral("Enviar"), {}, "mail-send", onAllPages([this] { sendReport(); }));
    print->addLargeButton(imprimir);
    print->addLargeButton(opciones);
    QToolButton *exportButton = print->addLargeButton(exportar);
    exportButton->setPopupMode(QToolButton::MenuButtonPopup);
    exportButton->setStyleSheet(QStringLiteral("QToolButton::menu-button { border: none; background: transparent; width: 12px; }"));
    m_sendButton = print->addLargeButton(m_send);

    ui::RibbonGroup *zoom = page->addGroup(QStringLiteral("Zoom"));
    zoom->addLargeButton(makeAction("ActionReducir", QStringLiteral("Reducir"), {}, "zoom-out",
                                    [this] { m_preview->zoomOut(); }));
    zoom->addLargeButton(makeAction("ActionAmpliar", QStringLiteral("Ampliar"), {}, "zoom-in",
                                    [this] { m_preview->zoomIn(); }));
    zoom->beginRun();
    zoom->addLargeButton(makeAction("ActionZoom100", QStringLiteral("100%"), QStringLiteral("Zoom al 100%"), "zoom-original",
                                    [this] { m_preview->setZoom(100); }));
    zoom->addLargeButton(makeAction("ActionZoomFit", QStringLiteral("Ajustar página"), QStringLiteral("Zoom hasta ajustar la página"),
                                    "zoom-fit-best", [this] { m_preview->fitPage(); }));
    zoom->addLargeButton(makeAction("ActionZoomWidth", QStringLiteral("Ancho de página"),
                                    QStringLiteral("Zoom hasta ajustar el ancho de página"), "zoom-fit-width",
                                    [this] { m_preview->fitWidth(); }));

    // Takes a 1-based page number. Pages made since the preview last grew are shown first, so the
    // target can be one of them.
    const auto goTo = [this](int page) {
        showPagesMade();
        m_preview->setCurrentPage(page - 1);
        UpdatePageStatus();
    };
    ui::RibbonGroup *pages = page->addGroup(QStringLiteral("Vista previa"));
    pages->addLargeButton(makeAction("ActionAnterior", QStringLiteral("Página anterior"), {}, "go-previous",
                                     [this, goTo] { goTo(m_preview->currentPage()); }));
    pages->addLargeButton(makeAction("ActionBuscar", QStringLiteral("Buscar"), {}, "edit-find", [this] {
        bool ok = false;
        const QString text = QInputDialog::getText(this, LocalizeText(QStringLiteral("Buscar")), LocalizeText(QStringLiteral("Texto:")),
                                                   QLineEdit::Normal, QString(), &ok);
        if (ok && !find(text))
            QMessageBox::information(this, windowTitle(), LocalizeText(QStringLiteral("No se ha encontrado el texto.")));
    }));
    pages->addLargeButton(makeAction("ActionSiguiente", QStringLiteral("Página siguiente"), {}, "go-next",
                                     [this, goTo] { goTo(m_preview->currentPage() + 2); }));
    // First and last page get actions but no ribbon button.
    makeAction("ActionPrimera", QStringLiteral("Primera"), QStringLiteral("Primera página"), "go-first", [goTo] { goTo(1); });
    makeAction("ActionUltima", QStringLiteral("Última"), QStringLiteral("Última página"), "go-last",
               [this, goTo] { goTo(m_preview->pageCount()); });

    ui::RibbonGroup *setup = page->addGroup(QStringLiteral("Configurar..."));
    m_modelsToggle = makeAction("dxBarLargeButtonModelos", QStringLiteral("Informes"), QStringLiteral("Modelos"), "folder-open",
                                [this] { setModelsPanelOpen(m_modelsToggle->isChecked()); });
    m_modelsToggle->setCheckable(true);
    m_design = makeAction("ActionEditar", QStringLiteral("Diseñar"), QStringLiteral("Diseñar informe"), "document-edit",
                          [this] { whenPrepared(WhilePreparing::StopPreparing, [this] { designReport(); }); });
    m_makeDefault = makeAction("ActionPredeterminar", QStringLiteral("Predeterminar"), {}, "checkmark",
                               [this] { predeterminar(); });
    for (QAction *action : {m_modelsToggle, m_design, m_makeDefault})
        setup->addLargeButton(action);

    QAction *salir = makeAction("ActionSalir", QStringLiteral("Cerrar"), {}, "window-close", [this] { close(); });
    QMenu *menu = m_ribbon->applicationMenu();
    for (QAction *action : {imprimir, opciones, exportar, m_send})
        menu->addAction(action);
    menu->addSeparator();
    menu->addAction(salir);
    // Every caption on the ribbon is translated by the same function the actions use.
    m_ribbon->retranslate(&LocalizeText);
}

void TFormPreview::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // The title is set again on each show, and focus goes to the preview so paging and scrolling
    // keys reach it.
    setWindowTitle(LocalizeText(QStringLiteral("Vista preliminar")));
    m_preview->setFocus();
}

QString TFormPreview::settingText(const QString &column) const
{
    return m_config ? m_config->text(column) : QString();
}

void TFormPreview::showError(const QString &text)
{
    ShowMessageDlg(text, QMessageBox::Warning, QMessageBox::Ok);
}

// ---- the request --------------------------------------------------------------------------------

bool TFormPreview::loadTemplate(const QString &templatePath)
{
    try {
        // The store gives the file to load and the record it came from.
        m_loaded = m_store.templateFile(templatePath);
    } catch (const ReportTemplateError &error) {
        // Asked for by another window or a script: a report that is not there is told, not thrown.
        ShowFailure(error, QMessageBox::Information);
        return false;
    }
    // m_shown is the template the designer writes back to, which starts as the one loaded.
    m_shown = m_loaded;
    m_engine->loadFromFile(m_loaded.file);
    return true;
}

void TFormPreview::ExecuteReport(const QString &templatePath, bool exportReport, const QString &outputFile,
                                 const QString &exportKind, bool showPreview, const QList<QObject *> &dataSets,
                                 bool showPrintDialog)
{
    // Lets pending events run before the template is loaded and prepared.
    QCoreApplication::processEvents();
    m_reportPath = templatePath;
    // The bound copies are kept so that boundDataFields can list the fields of settings-row data
    // sets.
    m_boundCopies = BindReportData(*m_engine, dataSets);
    m_dataSets.clear();
    for (QObject *dataSet : dataSets)
        m_dataSets.append(dataSet);
    if (!loadTemplate(templatePath))
        return;
    // A PDF export prepares and writes the file straight away; no preview window is shown.
    if (exportReport && exportKind == QLatin1String("PDF")) {
        report::prepareAndExport(*m_engine, report::ExportFormat::Pdf, outputFile, QFileInfo(outputFile).completeBaseName(),
                                 parentWidget());
        return;
    }
    // For "MAIL", only the template is loaded here.
    if (exportReport && exportKind == QLatin1String("MAIL"))
        return;
    if (showPreview) {
        // The report key is set only for a previewed report; exportTo uses it when signing a PDF.
        m_reportKey = ReportKey(m_reportPath);
        showModal();
        return;
    }
    printReport(showPrintDialog);
}

bool TFormPreview::prepareAndShow()
{
    // The preview is first pointed at the engine's prepared pages with the mark cleared, and a
    // search starts again from the current page.
    m_mark = {};
    showReportPages(*m_preview, &m_engine->prepared(), &m_mark);
    m_findPage = 0;
    m_findItem = -1;
    // What waited for the pages is not done when the preparation fails: the failure is told instead.
    auto dropOnFailure = qScopeGuard([this] { dropDeferred(); });
    const bool prepared = m_engine->prepare();
    // A pending timer is stopped, since every page made is shown right after.
    m_morePages.stop();
    dropOnFailure.dismiss();
    showReportPages(*m_preview, &m_engine->prepared(), &m_mark);
    UpdatePageStatus();
    runDeferred(prepared);
    return prepared;
}

void TFormPreview::whenPrepared(WhilePreparing how, std::function<void()> work)
{
    // With no preparation running, the work runs now.
    if (!m_engine->isPreparing()) {
        work();
        return;
    }
    if (how == WhilePreparing::StopPreparing)
        m_engine->stop();
    // One busy cursor is pushed per queued entry; dropDeferred pops one per entry, so the cursor
    // stack stays balanced.
    if (qobject_cast<QApplication *>(QCoreApplication::instance()))
        QApplication::setOverrideCursor(Qt::BusyCursor);
    m_deferred.push_back({how, std::move(work)});
}

void TFormPreview::runDeferred(bool complete)
{
    // The queue is emptied before any entry runs, so work queued again by an entry does not run in
    // this pass.
    const std::vector<Deferred> deferred = dropDeferred();
    // A window closed meanwhile does nothing more; output needs every page.
    for (const Deferred &entry : deferred)
        if (isVisible() && (complete || entry.how == WhilePreparing::StopPreparing))
            RunShowingFailures(entry.work);
}

std::vector<TFormPreview::Deferred> TFormPreview::dropDeferred()
{
    std::vector<Deferred> deferred = std::exchange(m_deferred, {});
    if (qobject_cast<QApplication *>(QCoreApplication::instance()))
        for (size_t i = 0; i < deferred.size(); ++i)
            QApplication::restoreOverrideCursor();
    return deferred;
}

// The window shows the pages as they are made and answers meanwhile; a template with a dialog
// page asks first and shows the window once the person has answered.
void TFormPreview::showModal()
{
    // The window takes the whole available area of its parent's screen, or of the primary screen
    // when it has no parent, and opens maximized.
    if (const QScreen *screen = parentWidget() ? parentWidget()->screen() : QGuiApplication::primaryScreen())
        setGeometry(screen->availableGeometry());
    setWindowState(Qt::WindowMaximized);
    if (m_modal)
        setWindowModality(Qt::ApplicationModal);
    // The engine lets the window answer while it prepares, so pages can be scrolled, and the
    // window closed, meanwhile.
    m_engine->setInputWhilePreparing(true);
    m_showWhenLaidOut = m_engine->hasDialogPage();
    if (!m_showWhenLaidOut)
        show();
    // Preparation runs here, before exec. A window closed during preparation is no longer visible,
    // so exec is skipped and the call returns.
    prepareAndShow();
    m_showWhenLaidOut = false;
    if (m_modal && isVisible())
        exec();
}

void TFormPreview::printReport(bool showDialog)
{
    const QString title = QFileInfo(m_reportPath).completeBaseName();
    // Progress hangs on this window when it is visible, and on the owner for a print without
    // preview.
    report::ReportProgress progress(isVisible() ? this : parentWidget(), title);
    // A template with a dialog page shows it while it is prepared, then prints like any other.
    if (m_engine->prepared().pageCount() == 0 && !progress.prepare(*m_engine))
        return;
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(title);
    if (showDialog) {
        QPrintDialog dialog(&printer, isVisible() ? this : parentWidget());
        // The dialog's page range is limited to the pages made.
        dialog.setMinMax(1, m_engine->prepared().pageCount());
        if (dialog.exec() != QDialog::Accepted)
            return;
    }
    // QPrinter pages are 1-based, with 0 meaning no range chosen. Pages 2 to 5 give first 1 and
    // last 4; no range gives first 0 and last -1.
    const int first = printer.fromPage() > 0 ? printer.fromPage() - 1 : 0;
    const int last = printer.toPage() > 0 ? printer.toPage() - 1 : -1;
    if (!report::printReport(m_engine->prepared(), printer, first, last, progress.printing()))
        throw report::ReportError(LocalizeText(QStringLiteral("No se puede imprimir el informe.")));
}

// ---- the ribbon's actions -----------------------------------------------------------------------

void TFormPreview::exportChosen(int format, bool fromDropDown)
{
    QStringList filters;
    for (const ExportItem &item : exportItems)
        filters << LocalizeText(QString::fromUtf8(item.filter));
    // The drop-down fixes the format; "Exportar" lets the person choose it in the dialog.
    int chosen = std::clamp(format, 1, exportItemCount) - 1;
    if (fromDropDown)
        filters = QStringList{filters.at(chosen)};
    // With a single filter the dialog's index is 0; otherwise the dialog opens on the given
    // format's filter.
    int used = fromDropDown ? 0 : chosen;
    QString file = m_askFile(this, LocalizeText(QStringLiteral("Guardar como...")), QString(), filters, used);
    if (file.isEmpty() || used < 0)
        return;
    if (!fromDropDown)
        chosen = std::min(used, exportItemCount - 1);
    if (QFileInfo(file).suffix().isEmpty())
        file += QLatin1Char('.') + QLatin1String(exportItems[chosen].suffix);
    exportTo(chosen + 1, file);
}

bool TFormPreview::exportTo(int format, const QString &file)
{
    // Any number outside 1 to 8 exports nothing.
    if (format < 1 || format > exportItemCount)
        return false;
    const QString title = QFileInfo(m_reportPath).completeBaseName();
    report::ReportProgress progress(this, title);
    bool written = false;  // stays false when it failed (the person is told) or the person stopped it
    RunShowingFailures([&] {
        // A non-empty result from exportReport counts as written.
        written = !report::exportReport(m_engine->prepared(), exportItems[format - 1].format, file, title, progress.writing()).isEmpty();
    });
    if (!written)
        return false;
    if (format == 1 && m_config)
        return SignExportedReportPdf(m_reportKey, file, *m_config, m_dataDir);
    return true;
}

void TFormPreview::setSendVisible(bool visible)
{
    // The action, which also sits in the application menu, and its ribbon button are hidden
    // together.
    m_send->setVisible(visible);
    m_sendButton->setVisible(visible);
}

// "Enviar": the report as a PDF in the data folder (signed like an exported one), mailed to the
// settings' address with their subject and body, the person reviewing it first.
void TFormPreview::sendReport()
{
    // The PDF is named after the report's file, so "Facturas.fr3" becomes "Facturas.pdf" resolved
    // in the data folder.
    const QString file = text::resolvePath(m_dataDir, QFileInfo(m_reportPath).completeBaseName() + QStringLiteral(".pdf"));
    // A failed or stopped export sends nothing.
    if (!exportTo(1, file))
        return;
    MailRequest request;
    request.to = settingText(QStringLiteral("Email"));
    request.attachments = file;
    request.subject = settingText(QStringLiteral("EmailAsunto"));
    request.body = settingText(QStringLiteral("EmailCuerpo"));
    request.addressBookSql = m_addressBookSql;
    request.dataDir = m_dataDir;
    request.database = const_cast<db::Database *>(m_store.database());
    SendMailRequest(request);
}

// The designer edits the template shown. Saving writes the template's file (rblob.fr3 for a row)
// and then the row that template was read from (the report's or a model's, remembered by its key,
// written when the content changed); the preview shows the saved template.
void TFormPreview::designReport()
{
    ReportDesignDocument document(m_engine->templateRoot());
    const QString file = m_engine->fileName();
    // Writes the designed XML to the engine's file. It stores the record only when that file is
    // the shown template's, and updates the remembered content only when the store reports it was
    // written.
    const auto save = [this, file](const QByteArray &xml) {
        return RunShowingFailures([&] {
            ReportTemplateStore::writeFileAtomically(file, xml);
            if (file == m_shown.file && m_store.storeDesignedTemplate(m_shown))
                m_shown.content = xml;
        });
    };
    // Loads the designer's current XML into the engine, prepares it, and shows the pages over the
    // active window, which is the designer.
    const auto preview = [this, file](const QByteArray &xml) {
        showTemplate(report::readTemplate(xml, file), file);
        showPagesOver(QApplication::activeWindow());
    };
    ReportDesigner designer(document, save, preview, this);
    designer.setGeometry(geometry());
    designer.setDataSets(boundDataFields());
    // A set m_runDesigner runs the designer instead of the modal exec.
    if (m_runDesigner)
        m_runDesigner(designer);
    else
        designer.exec();
    // After the designer closes, the template is read back from its file, so the preview shows
    // what was saved and drops any unsaved edits.
    showTemplate(report::readTemplateFile(file), file);
}

// The pages made, in a window of their own over the designer with a report window's paging and
// zoom, until it is closed.
void TFormPreview::showPagesOver(QWidget *owner)
{
    // Only a modal preview window with a known owner shows the pages this way.
    if (!owner || !m_modal)
        return;
    report::ReportPreviewWindow pages(owner);
    pages.setWindowTitle(LocalizeText(QStringLiteral("Vista previa")));
    pages.setGeometry(owner->geometry());
    pages.setReport(&m_engine->prepared(), windowTitle());
    pages.preview()->fitWidth();
    pages.exec();
}

// The report's data sets by the names templates know them, with their fields where they are read.
QMap<QString, QStringList> TFormPreview::boundDataFields() const
{
    QMap<QString, QStringList> fields;
    size_t copy = 0;
    // Data sets are named by their position: the third becomes frxDBDataset3. A settings row takes
    // the next bound copy in order, and anything that is not an adapter lists no fields.
    for (int i = 0; i < m_dataSets.size(); ++i) {
        const script::DataSetAdapter *adapter = qobject_cast<script::DataSetAdapter *>(m_dataSets.at(i).data());
        if (!adapter && qobject_cast<SettingsRow *>(m_dataSets.at(i).data()) && copy < m_boundCopies.size())
            adapter = m_boundCopies.at(copy++).get();
        QStringList names;
        for (int field = 0; adapter && field < adapter->fieldCount(); ++field)
            names << adapter->fieldName(field);
        fields.insert(QStringLiteral("frxDBDataset%1").arg(i + 1), names);
    }
    try {
        for (const report::QueryDef &query : report::describeReport(m_engine->templateRoot(), m_engine->fileName()).queries)
            fields.insert(query.name, fields.value(query.name));
    } catch (const report::ReportError &error) {
        // The designer lists the fields it could find; the template's own fault shows when it runs.
        qCInfo(log::reports) << "The queries of" << m_engine->fileName() << "could not be listed:" << error.message();
    }
    return fields;
}

void TFormPreview::showTemplate(report::TemplateNode root, const QString &file)
{
    // The engine is emptied before the new template loads; a failure in loading or preparing is
    // shown to the person.
    RunShowingFailures([&] {
        m_engine->clear();
        m_engine->loadTemplate(std::move(root), file);
        prepareAndShow();
    });
}

bool TFormPreview::find(const QString &text)
{
    showPagesMade();  // the place found may be on a page made since the preview last grew
    const report::PreparedReport &prepared = m_engine->prepared();
    // A new search starts on the current page; after a hit, it goes on from the last hit's page
    // and item, which findText moves on in place.
    int page = m_findItem < 0 ? m_preview->currentPage() : m_findPage;
    int item = m_findItem;
    if (!prepared.findText(text, page, item)) {
        // When nothing is found, the mark is cleared but the last hit is kept, so the next search
        // starts from it again.
        m_mark = {};
        showMark(*m_preview, m_mark);
        return false;
    }
    m_findPage = page;
    m_findItem = item;
    // The mark holds the page and the found item's rectangle on that page.
    m_mark = {page, prepared.item(prepared.page(page), item).rect()};
    showMark(*m_preview, m_mark);
    UpdatePageStatus();
    return true;
}

void TFormPreview::showPagesMade()
{
    // The pending timer is stopped, since every page made so far joins now.
    m_morePages.stop();
    showMorePages(*m_preview, &m_engine->prepared(), &m_mark);
    UpdatePageStatus();
}

QString TFormPreview::pageStatus() const
{
    return m_status->text();
}

void TFormPreview::UpdatePageStatus()
{
    // The page number is the 0-based current page plus one, for example "Página 3 de 10".
    m_status->setText(LocalizeText(QStringLiteral("Página ")) + QString::number(m_preview->currentPage() + 1) +
                      LocalizeText(QStringLiteral(" de ")) + QString::number(m_preview->pageCount()));
}

// ---- installing ---------------------------------------------------------------------------------

void InstallFormPreview()
{
    // Each request gets a window of its own on the stack, destroyed when ExecuteReport returns.
    // Without an application context it has no owner, settings or database.
    ReportWindowHook().install([](const ReportRequest &request) {
        ApplicationContext *context = CurrentApplicationContext();
        TFormPreview window(context ? context->mainWindow() : nullptr, request.addressBookSql, request.dataDir,
                            context ? context->settingsRow() : nullptr, context ? context->database() : nullptr);
        // Reports asked for through the hook offer no "Enviar".
        window.setSendVisible(false);
        window.ExecuteReport(request.reportFile, request.exportReport, request.outputFile, request.exportKind, request.preview,
                             request.dataSets, request.printDialog);
    });
}
