#pragma once

#include <QEventLoop>
#include <QTimer>

namespace parvela::testing {

// Runs an event loop briefly, long enough for it to become idle at least once.
inline void runUntilIdle()
{
    QEventLoop loop;
    QTimer::singleShot(20, &loop, &QEventLoop::quit);
    loop.exec();
}

} // namespace parvela::testing
