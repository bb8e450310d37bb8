/*
 * Runs a function on a new QThread while a local event loop keeps the calling thread answering
 * events. A QProgressDialog, shown only by a single-shot timer after showAfterMs, is refreshed
 * every 100 ms from the progress callback, and its cancel button calls stop. An exception from the
 * work is captured on the worker thread and rethrown on the caller's thread after the thread has
 * ended.
 */
#include "platform/ui/WorkWhileAnswering.h"

#include "platform/text/Translate.h"

#include <QEventLoop>
#include <QProgressDialog>
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <exception>
#include <limits>
#include <memory>

namespace parvela::ui {

namespace {

constexpr int PermilleSteps = 1000;

void follow(QProgressDialog &dialog, const std::function<int()> &progress)
{
    // No callback, or a negative answer, sets the maximum to 0 and makes the bar a busy indicator.
    const int done = progress ? progress() : -1;
    if (done < 0) {
        dialog.setMaximum(0);   // a bar that moves without telling how far
        return;
    }
    dialog.setMaximum(PermilleSteps);
    // The value stops at 999, so a reported 1000 never fills the bar before the work has actually
    // ended.
    dialog.setValue(std::min(done, PermilleSteps - 1));
}

} // namespace

void runWhileAnswering(const std::function<void()> &work, const WorkProgressWindow &window,
                       const std::function<void()> &stop, const std::function<int()> &progress, QWidget *parent,
                       int showAfterMs)
{
    std::exception_ptr failure;
    // The lambda holds work and failure by reference; this is sound only because the function
    // waits for the thread before returning.
    std::unique_ptr<QThread> worker(QThread::create([&work, &failure] {
        try {
            work();
        } catch (...) {
            failure = std::current_exception();
        }
    }));

    QProgressDialog dialog(window.label, text::translate(QStringLiteral("Detener")), 0, PermilleSteps, parent);
    dialog.setObjectName(window.objectName);
    dialog.setWindowTitle(window.title);
    dialog.setWindowModality(window.modality);
    dialog.setAutoClose(false);
    dialog.setAutoReset(false);
    // The dialog shows when this function says, never by itself.
    dialog.setMinimumDuration(std::numeric_limits<int>::max());
    bool stopAsked = false;
    QObject::connect(&dialog, &QProgressDialog::canceled, &dialog, [&] {
        if (stopAsked)
            return;
        stopAsked = true;
        // The dialog hides itself when cancelled: it stays up, saying so, until the work has ended.
        dialog.setLabelText(window.stopping);
        dialog.show();
        if (stop)
            stop();
    });
    QTimer tick;
    QObject::connect(&tick, &QTimer::timeout, &dialog, [&] { follow(dialog, progress); });
    QTimer showing;
    showing.setSingleShot(true);
    QObject::connect(&showing, &QTimer::timeout, &dialog, [&] {
        follow(dialog, progress);
        dialog.show();
        tick.start(100);
    });

    QEventLoop loop;
    // finished is emitted on the worker thread, so quit reaches the loop queued. It is still
    // handled even if the work ends before exec starts.
    QObject::connect(worker.get(), &QThread::finished, &loop, &QEventLoop::quit);
    showing.start(showAfterMs);
    worker->start();
    loop.exec();
    // Waiting for the thread makes sure it has fully ended, and failure is settled, before it is
    // read or the thread object is destroyed.
    worker->wait();
    if (failure)
        std::rethrow_exception(failure);
}

} // namespace parvela::ui
