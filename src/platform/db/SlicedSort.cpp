#include "platform/db/SlicedSort.h"

#include <QElapsedTimer>
#include <algorithm>

namespace parvela::db {

namespace {

constexpr std::size_t ShortRun = 512;
// The clock is read once per this many records moved or compared.
constexpr std::size_t StepsBetweenClockReads = 4096;

} // namespace

SlicedSort::SlicedSort(std::vector<int> records, Less less) : m_from(std::move(records)), m_less(std::move(less))
{
    m_done = m_from.size() < 2;
}

bool SlicedSort::run(int milliseconds)
{
    if (m_done)
        return true;
    QElapsedTimer clock;
    clock.start();
    const auto timeLeft = [&clock, milliseconds] { return clock.elapsed() < milliseconds; };
    if (m_width == 0 && !sortRuns(timeLeft))
        return false;
    return mergePasses(timeLeft);
}

template <typename Clock>
bool SlicedSort::sortRuns(const Clock &timeLeft)
{
    const std::size_t n = m_from.size();
    while (m_runStart < n) {
        const std::size_t end = std::min(n, m_runStart + ShortRun);
        std::stable_sort(m_from.begin() + std::ptrdiff_t(m_runStart), m_from.begin() + std::ptrdiff_t(end), m_less);
        m_runStart = end;
        if (m_runStart < n && m_runStart % StepsBetweenClockReads == 0 && !timeLeft())
            return false;
    }
    m_width = ShortRun;
    m_left = 0;
    startMerge();
    // The merge's buffer is made at its start: in a slice of its own when this one is spent.
    return timeLeft();
}

// Sets up the merge of the pair of runs at m_left (of width m_width).
void SlicedSort::startMerge()
{
    const std::size_t n = m_from.size();
    m_middle = std::min(n, m_left + m_width);
    m_right = std::min(n, m_left + 2 * m_width);
    m_i = m_left;
    m_j = m_middle;
    m_k = m_left;
}

template <typename Clock>
bool SlicedSort::mergePasses(const Clock &timeLeft)
{
    const std::size_t n = m_from.size();
    if (m_width < n && m_to.size() != n)
        m_to.resize(n);
    std::size_t untilClock = StepsBetweenClockReads;
    while (m_width < n) {
        while (m_left < n) {
            // Runs already in order (as a result that came sorted is) are copied whole; what is
            // copied counts towards the next reading of the clock.
            if (m_i == m_left && m_j == m_middle && m_middle < m_right && !m_less(m_from[m_middle], m_from[m_middle - 1])) {
                std::copy(m_from.begin() + std::ptrdiff_t(m_left), m_from.begin() + std::ptrdiff_t(m_right),
                          m_to.begin() + std::ptrdiff_t(m_left));
                m_i = m_middle;
                m_j = m_k = m_right;
                const std::size_t copied = m_right - m_left;
                if (copied >= untilClock) {
                    m_left = m_right;
                    startMerge();
                    if (!timeLeft())
                        return false;
                    untilClock = StepsBetweenClockReads;
                    continue;
                }
                untilClock -= copied;
            }
            while (m_k < m_right) {
                if (m_j >= m_right || (m_i < m_middle && !m_less(m_from[m_j], m_from[m_i])))
                    m_to[m_k++] = m_from[m_i++];
                else
                    m_to[m_k++] = m_from[m_j++];
                if (--untilClock == 0) {
                    if (!timeLeft())
                        return false;
                    untilClock = StepsBetweenClockReads;
                }
            }
            m_left = m_right;
            startMerge();
        }
        m_from.swap(m_to);
        m_width *= 2;
        m_left = 0;
        startMerge();
    }
    m_to = {};
    m_done = true;
    return true;
}

} // namespace parvela::db
