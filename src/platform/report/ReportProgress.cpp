/*
 * A modal progress window that follows a report's preparation and then its page-by-page output.
 * prepare connects to the engine's signals just for the call, so the window appears when layout
 * starts and names each page as it is made. writing and printing hand out PageProgress callbacks
 * that update the window and let events through between pages. Cancelling or closing the window
 * calls stop. stop sets m_stopped, which every later callback reports, and stops the engine while
 * prepare holds it.
 */
#include "platform/report/ReportProgress.h"

#include "platform/report/ReportEngine.h"
#include "platform/text/Translate.h"

#include <QCoreApplication>
#include <QScopeGuard>

namespace parvela::report {

using text::translate;

namespace {
// How long the output works before the window answers again.
constexpr qint64 answerSliceMs = 10;
} // namespace

ReportProgress::ReportProgress(QWidget *parent, const QString &title)
    : QProgressDialog(translate(QStringLiteral("Preparando el informe...")), translate(QStringLiteral("Detener")), 0, 0, parent)
{
    setObjectName(QStringLiteral("ReportProgress"));
    setWindowTitle(title);
    setWindowModality(Qt::ApplicationModal);
    setAutoClose(false);
    setAutoReset(false);
    setMinimumWidth(360);
    reset();  // shown when the work starts, not by the dialog's own timer
    connect(this, &QProgressDialog::canceled, this, &ReportProgress::stop);
    // Closing the window counts as stopping, just as the Detener button does.
    connect(this, &QDialog::finished, this, &ReportProgress::stop);
}

void ReportProgress::stop()
{
    m_stopped = true;
    if (m_engine)
        m_engine->stop();
}

bool ReportProgress::prepare(ReportEngine &engine)
{
    m_engine = &engine;
    // A range of 0..0 shows a busy bar, because the page count is not known while layout runs.
    const auto started = connect(&engine, &ReportEngine::layoutStarted, this, [this] {
        setRange(0, 0);
        show();
    });
    const auto page = connect(&engine, &ReportEngine::pageReady, this, [this](int index) {
        setLabelText(translate(QStringLiteral("Preparando la página %1...")).arg(index + 1));
    });
    // Hidden again after: the next step (a print dialog, the output) shows what it needs.
    const auto done = qScopeGuard([&] {
        disconnect(started);
        disconnect(page);
        m_engine = nullptr;
        hide();
    });
    engine.setInputWhilePreparing(true);
    const bool prepared = engine.prepare();
    // The engine can finish with true after the person stopped, so m_stopped decides as well.
    return prepared && !m_stopped;
}

PageProgress ReportProgress::writing()
{
    return output(translate(QStringLiteral("Escribiendo la página %1 de %2...")));
}

PageProgress ReportProgress::printing()
{
    return output(translate(QStringLiteral("Imprimiendo la página %1 de %2...")));
}

PageProgress ReportProgress::output(const QString &label)
{
    return [this, label](int done, int count) {
        if (m_stopped)
            return false;
        // The window is refreshed when it is hidden, on the first page, or once 10 ms have passed;
        // pages written every 2 ms refresh it about once in five.
        if (!isVisible() || done == 0 || m_sinceAnswer.elapsed() >= answerSliceMs) {
            setRange(0, count);
            setLabelText(label.arg(done + 1).arg(count));
            setValue(done);
            show();
            // Letting events through is what delivers a click on Detener, so m_stopped is read
            // again afterwards.
            QCoreApplication::processEvents();
            m_sinceAnswer.start();
        }
        return !m_stopped;
    };
}

bool prepareAndExport(ReportEngine &engine, ExportFormat format, const QString &path, const QString &title, QWidget *parent)
{
    ReportProgress progress(parent, title);
    // The export runs only when preparation succeeded, and an empty result from exportReport
    // counts as false.
    return progress.prepare(engine) && !exportReport(engine.prepared(), format, path, title, progress.writing()).isEmpty();
}

} // namespace parvela::report
