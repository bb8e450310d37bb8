#pragma once

#include <cstddef>
#include <functional>
#include <vector>

namespace parvela::db {

// A stable sort of record numbers that runs in steps of a bounded time, so that a large sort can
// share the event loop with everything else: a bottom-up merge sort whose place is kept between
// steps. The comparison must not change its answers while the sort runs.
class SlicedSort {
public:
    using Less = std::function<bool(int, int)>;

    SlicedSort(std::vector<int> records, Less less);

    // Sorts for about that many milliseconds (at least a little); true once the records are sorted.
    bool run(int milliseconds);
    bool isDone() const { return m_done; }
    // The sorted records (once done).
    std::vector<int> take() { return std::move(m_from); }
    std::size_t size() const { return m_from.size(); }

private:
    // Sorts the short runs the merging starts from; false when the time is up first.
    template <typename Clock>
    bool sortRuns(const Clock &timeLeft);
    template <typename Clock>
    bool mergePasses(const Clock &timeLeft);
    void startMerge();

    std::vector<int> m_from;
    std::vector<int> m_to;
    Less m_less;
    bool m_done = false;
    std::size_t m_runStart = 0;   // the next short run to sort
    std::size_t m_width = 0;      // of the runs being merged in this pass
    std::size_t m_left = 0, m_middle = 0, m_right = 0;   // the pair of runs being merged
    std::size_t m_i = 0, m_j = 0, m_k = 0;                // where that merge stands
};

} // namespace parvela::db
