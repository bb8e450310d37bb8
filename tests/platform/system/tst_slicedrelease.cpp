// Values let go a slice at a time: the caller's turn of the event loop frees none of them, a later
// turn only a few, and in the end every one goes; off the application's thread they go at once.
#include "platform/system/SlicedRelease.h"

#include <QElapsedTimer>
#include <QTest>
#include <atomic>
#include <thread>
#include <utility>

using parvela::system::releaseInSlices;

namespace {

std::atomic<int> g_released{0};

// A value whose freeing takes a while (10 µs) and is counted.
struct SlowToFree {
    SlowToFree() = default;
    explicit SlowToFree(bool held) : held(held) {}
    SlowToFree(SlowToFree &&other) noexcept : held(std::exchange(other.held, false)) {}
    SlowToFree &operator=(SlowToFree &&other) noexcept
    {
        std::swap(held, other.held);
        return *this;
    }
    ~SlowToFree()
    {
        if (!held)
            return;
        QElapsedTimer spent;
        spent.start();
        while (spent.nsecsElapsed() < 10'000) {
        }
        ++g_released;
    }
    bool held = false;  // a value made empty frees nothing
};

std::vector<SlowToFree> values(int count)
{
    std::vector<SlowToFree> made;
    made.reserve(size_t(count));
    for (int i = 0; i < count; ++i)
        made.emplace_back(true);
    return made;
}

} // namespace

class TestSlicedRelease : public QObject {
    Q_OBJECT
private slots:
    void init() { g_released = 0; }
    void goesOverManyTurns();
    void offTheApplicationsThreadGoesAtOnce();
};

void TestSlicedRelease::goesOverManyTurns()
{
    constexpr int count = 20'000;  // 200 ms of freeing
    releaseInSlices(values(count));
    QCOMPARE(g_released.load(), 0);
    QCoreApplication::processEvents();
    QVERIFY2(g_released < count / 10, qPrintable(QString::number(g_released)));
    QTRY_COMPARE(g_released.load(), count);
}

void TestSlicedRelease::offTheApplicationsThreadGoesAtOnce()
{
    int releasedOnReturn = -1;
    std::thread worker([&] {
        releaseInSlices(values(100));
        releasedOnReturn = g_released;
    });
    worker.join();
    QCOMPARE(releasedOnReturn, 100);
}

QTEST_GUILESS_MAIN(TestSlicedRelease)
#include "tst_slicedrelease.moc"
