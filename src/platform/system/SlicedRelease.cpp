#include "platform/system/SlicedRelease.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>
#include <QTimer>
#include <cstdlib>

namespace parvela::system {

namespace {
// The longest one turn of the event loop spends on the steps.
constexpr qint64 sliceMs = 3;

// glibc keeps small freed blocks on quick lists and merges them into its free lists only when a
// large block is asked for or freed, all of them in one go. Asking for one after each slice merges
// what the slice freed, instead of a whole data set's blocks at once when its last block goes.
// It reaches the blocks of this thread's own arena only: blocks another thread allocated go back
// to that thread's arena, and wait there for its next large request.
void mergeFreedBlocks()
{
#if defined(__GLIBC__)
    constexpr size_t largeBlock = 4096;
    void *volatile block = std::malloc(largeBlock);  // volatile: the request must not be left out
    std::free(block);
#endif
}
} // namespace

void runInSlices(std::function<bool()> step)
{
    QCoreApplication *application = QCoreApplication::instance();
    if (!application || QThread::currentThread() != application->thread()) {
        while (step()) {
        }
        return;
    }
    // Owned by the application, so what is still held goes when it ends.
    auto *timer = new QTimer(application);
    timer->setObjectName(QStringLiteral("SlicedRelease"));
    QObject::connect(timer, &QTimer::timeout, timer, [timer, step = std::move(step)] {
        QElapsedTimer slice;
        slice.start();
        while (slice.elapsed() < sliceMs) {
            if (!step()) {
                timer->stop();
                timer->deleteLater();
                break;
            }
        }
        mergeFreedBlocks();
    });
    timer->start(0);
}

} // namespace parvela::system
