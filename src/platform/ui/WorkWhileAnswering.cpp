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

void follow(QProgressDialog &window, const std::function<int()> &progress)
{
    const int done = progress ? progress() : -1;
    if (done < 0) {
        window.setMaximum(0);   // a bar that moves without telling how far
        return;
    }
    window.setMaximum(PermilleSteps);
    window.setValue(std::min(done, PermilleSteps - 1));
}

} // namespace

void runWhileAnswering(const std::function<void()> &work, const WorkProgressTexts &texts,
                       const std::function<void()> &stop, const std::function<int()> &progress, QWidget *parent,
                       int showAfterMs)
{
    std::exception_ptr failure;
    std::unique_ptr<QThread> worker(QThread::create([&work, &failure] {
        try {
            work();
        } catch (...) {
            failure = std::current_exception();
        }
    }));

    QProgressDialog window(texts.label, text::translate(QStringLiteral("Detener")), 0, PermilleSteps, parent);
    window.setObjectName(texts.objectName);
    window.setWindowTitle(texts.title);
    window.setWindowModality(Qt::ApplicationModal);
    window.setAutoClose(false);
    window.setAutoReset(false);
    // The window shows when this function says, never by itself.
    window.setMinimumDuration(std::numeric_limits<int>::max());
    bool stopAsked = false;
    QObject::connect(&window, &QProgressDialog::canceled, &window, [&] {
        if (stopAsked)
            return;
        stopAsked = true;
        // The dialog hides itself when cancelled: it stays up, saying so, until the work has ended.
        window.setLabelText(texts.stopping);
        window.show();
        if (stop)
            stop();
    });
    QTimer tick;
    QObject::connect(&tick, &QTimer::timeout, &window, [&] { follow(window, progress); });
    QTimer showing;
    showing.setSingleShot(true);
    QObject::connect(&showing, &QTimer::timeout, &window, [&] {
        follow(window, progress);
        window.show();
        tick.start(100);
    });

    QEventLoop loop;
    QObject::connect(worker.get(), &QThread::finished, &loop, &QEventLoop::quit);
    showing.start(showAfterMs);
    worker->start();
    loop.exec();
    worker->wait();
    if (failure)
        std::rethrow_exception(failure);
}

} // namespace parvela::ui
