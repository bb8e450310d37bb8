/*
 * Carries out a report request in one of two ways. If a report window is installed in its hook,
 * the whole request goes there. Otherwise the template is found, loaded into a local ReportEngine
 * with the caller's data sets bound, and then exported to PDF, previewed or printed. The template
 * locator is a second process-wide hook that can replace how a report path becomes a file.
 * BindReportData supplies the names frxDBDataset1, frxDBDataset2, ... and gives the settings row
 * its own query. It returns the objects it creates, and the caller must keep them alive while the
 * engine runs.
 */
#include "core/ReportRequests.h"

#include "core/ApplicationContext.h"
#include "core/Localization.h"
#include "core/ScriptApi.h"
#include "core/SettingsRow.h"
#include "platform/report/ReportEngine.h"
#include "platform/report/ReportExport.h"
#include "platform/report/ReportPainter.h"
#include "platform/report/ReportPreviewWindow.h"
#include "platform/report/ReportProgress.h"
#include "platform/report/TemplateXml.h"
#include "platform/script/SqlQueryDataSet.h"
#include "platform/text/PathResolver.h"

#include <QApplication>
#include <QFileInfo>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPrinter>
#include <QScreen>
#include <memory>
#include <vector>

using namespace parvela;

namespace {

db::Database *programConnection()
{
    // Without an application context there is no connection, and this returns null.
    ApplicationContext *context = CurrentApplicationContext();
    return context ? context->database() : nullptr;
}

QWidget *mainWindow()
{
    ApplicationContext *context = CurrentApplicationContext();
    return context ? context->mainWindow() : nullptr;
}

// The settings row is read by reports as a one-row data set of its own, so the row being edited
// elsewhere is not disturbed.
std::unique_ptr<script::DataSetAdapter> settingsDataSet()
{
    // The query receives the lookup function itself rather than a connection, so it asks for the
    // current connection each time it needs one.
    auto query = std::make_unique<script::SqlQueryDataSet>(&programConnection);
    query->setSqlText(QStringLiteral("SELECT * FROM configuracion"));
    return query;
}

void showPreview(report::ReportEngine &engine, const QString &path)
{
    report::ReportPreviewWindow window(mainWindow());
    // The preview's title is the template's file name without its last suffix: "ventas.mes.fr3"
    // becomes "ventas.mes".
    window.setReport(&engine.prepared(), QFileInfo(path).completeBaseName());
    // Each prepared page refreshes the window while preparation goes on. The window is the
    // connection's context object, so the lambda cannot run after the window is destroyed.
    QObject::connect(&engine, &report::ReportEngine::pageReady, &window, [&window] { window.pagesAdded(); });
    // Closing the preview stops a preparation that is still running.
    QObject::connect(&window, &QDialog::finished, &engine, &report::ReportEngine::stop);
    // Maximised; where no window manager does that, the window takes the screen's free area.
    if (const QScreen *screen = mainWindow() ? mainWindow()->screen() : QGuiApplication::primaryScreen())
        window.setGeometry(screen->availableGeometry());
    window.setWindowState(Qt::WindowMaximized);
    window.setWindowModality(Qt::ApplicationModal);
    window.setComplete(false);
    // The window answers while the pages are made; a dialog page comes before it.
    engine.setInputWhilePreparing(true);
    // With a dialog page, the preview appears only when layout starts, after the person has
    // answered the dialog page.
    if (engine.hasDialogPage())
        QObject::connect(&engine, &report::ReportEngine::layoutStarted, &window, [&window] { window.show(); });
    else
        window.show();
    // prepare() returns only when preparation is finished. The pagesAdded call after it picks up
    // the last pages, and setComplete records whether preparation succeeded.
    const bool prepared = engine.prepare();
    window.pagesAdded();
    window.setComplete(prepared);
    // The modal loop runs only if preparation succeeded and the window is still showing. If the
    // person closed the window during preparation, or it was never shown, the function just
    // returns.
    if (prepared && window.isVisible())
        window.exec();
}

void printReport(report::ReportEngine &engine, bool printDialog)
{
    const QString title = QFileInfo(engine.fileName()).completeBaseName();
    report::ReportProgress progress(mainWindow(), title);
    // A template with a dialog page shows it while it is prepared, then prints like any other.
    if (!progress.prepare(engine))
        return;
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(title);
    if (printDialog) {
        QPrintDialog dialog(&printer, mainWindow());
        // Cancelling the print dialog returns silently, without printing.
        if (dialog.exec() != QDialog::Accepted)
            return;
    }
    // A failed print is reported as a ReportError with a localized message.
    if (!report::printReport(engine.prepared(), printer, 0, -1, progress.printing()))
        throw report::ReportError(LocalizeText(QStringLiteral("No se puede imprimir el informe.")));
}

} // namespace

parvela::system::ProcessHook<ReportWindowFunction> &ReportWindowHook()
{
    // The hook starts empty, so ExecuteReportInReportWindow uses the engine's own preview until a
    // report window is installed.
    static parvela::system::ProcessHook<ReportWindowFunction> hook;
    return hook;
}

parvela::system::ProcessHook<ReportTemplateLocator> &ReportTemplateLocatorHook()
{
    static parvela::system::ProcessHook<ReportTemplateLocator> hook;
    return hook;
}

std::vector<std::unique_ptr<script::DataSetAdapter>> BindReportData(report::ReportEngine &engine, const QList<QObject *> &dataSets)
{
    std::vector<std::unique_ptr<script::DataSetAdapter>> copies;
    // Names are numbered by position in the list, counting from 1, and an object that is neither
    // kind still uses up its number. For example, the list [adapter, other object, settings row]
    // binds frxDBDataset1 and frxDBDataset3.
    for (int i = 0; i < dataSets.size(); ++i) {
        const QString name = QStringLiteral("frxDBDataset%1").arg(i + 1);
        if (auto *adapter = qobject_cast<script::DataSetAdapter *>(dataSets.at(i))) {
            engine.bindDataSet(name, adapter);
        } else if (qobject_cast<SettingsRow *>(dataSets.at(i))) {
            copies.push_back(settingsDataSet());
            engine.bindDataSet(name, copies.back().get());
        }
    }
    engine.setDefaultConnection(&programConnection);
    engine.setScriptParent(&GlobalScriptUnit());
    return copies;
}

void ExecuteReportInReportWindow(const QString &addressBookSql, const QString &dataDir, const QString &reportFile,
                                 bool exportReport, const QString &outputFile, const QString &exportKind, bool preview,
                                 const QList<QObject *> &dataSets, bool printDialog)
{
    // An installed report window receives every field of the request, and nothing else happens
    // here.
    if (ReportWindowHook()) {
        ReportWindowHook().function()({addressBookSql, dataDir, reportFile, exportReport, outputFile, exportKind, preview, dataSets,
                           printDialog});
        return;
    }
    QCoreApplication::processEvents();
    // The path is first resolved with an empty base. If a locator is installed, its answer
    // replaces that path completely.
    QString path = text::resolvePath(QString(), reportFile);
    if (ReportTemplateLocatorHook())
        path = ReportTemplateLocatorHook()(reportFile);
    // An empty answer, or a path that is not a regular file, shows a message and stops.
    if (path.isEmpty() || !QFileInfo(path).isFile()) {
        QMessageBox::information(mainWindow(), QApplication::applicationDisplayName(), QStringLiteral("No existe el informe seleccionado."));
        return;
    }
    report::ReportEngine engine;
    // The created copies are held in this scope until the function returns.
    const auto copies = BindReportData(engine, dataSets);
    engine.loadFromFile(path);
    if (exportReport && exportKind == QLatin1String("PDF")) {
        report::prepareAndExport(engine, report::ExportFormat::Pdf, outputFile, QFileInfo(path).completeBaseName(), mainWindow());
        return;
    }
    // MAIL does nothing. Any other export kind falls through to preview or print, just as if no
    // export had been asked for.
    if (exportReport && exportKind == QLatin1String("MAIL"))
        return;
    if (preview)
        showPreview(engine, path);
    else
        printReport(engine, printDialog);
}
