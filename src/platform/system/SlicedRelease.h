#pragma once

#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

namespace parvela::system {

// Runs step again and again, a few milliseconds at a time between turns of the event loop of the
// application's thread, until it returns false. Off that thread, or without an application, it
// runs every step at once.
void runInSlices(std::function<bool()> step);

// Lets go of a large vector of values that hold memory of their own (the rows of a data set) a
// slice at a time on the window's thread. Freeing them on another thread would not spare the
// window: the allocator serialises frees of the blocks the window's thread allocated, and the
// window's next allocation would wait while that thread's frees hold the allocator's lock.
// The first values go first: freed from the last, their blocks would join the top of the heap,
// which the allocator would give back to the system again and again.
template <class T>
void releaseInSlices(std::vector<T> values)
{
    constexpr size_t valuesPerStep = 256;
    auto held = std::make_shared<std::vector<T>>(std::move(values));
    runInSlices([held, next = size_t(0)]() mutable {
        const size_t end = std::min(held->size(), next + valuesPerStep);
        for (; next < end; ++next)
            (*held)[next] = T();
        if (next < held->size())
            return true;
        held->clear();
        return false;
    });
}

} // namespace parvela::system
