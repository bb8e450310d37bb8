#pragma once

#include <QThreadPool>

namespace parvela::system {

// Lets go of a value on one of the pool's threads, so that freeing a large one (the million rows
// of a data set) does not hold the window's thread. Only for values whose parts may be freed on
// another thread: plain data and Qt's implicitly shared types, which count their sharers atomically.
template <class T>
void releaseInBackground(T value)
{
    T *held = new T(std::move(value));
    QThreadPool::globalInstance()->start([held] { delete held; });
}

} // namespace parvela::system
