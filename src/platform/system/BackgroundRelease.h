#pragma once

#include <QThreadPool>

namespace parvela::system {

// Lets go of a value on one of the pool's threads, so that freeing a large one does not hold the
// window's thread. Only for values whose parts may be freed on another thread: plain data and Qt's
// implicitly shared types, which count their sharers atomically. Meant for values held in a few
// large blocks (column arrays); one of many small blocks, such as rows of variants, would keep the
// allocator's lock while the window waits to allocate: it goes with releaseInSlices instead.
template <class T>
void releaseInBackground(T value)
{
    T *held = new T(std::move(value));
    QThreadPool::globalInstance()->start([held] { delete held; });
}

} // namespace parvela::system
