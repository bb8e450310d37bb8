/*
 * Filters record numbers in time-bounded steps. run walks m_records from m_next, calls the match
 * on each record not marked Forgotten, and appends each match to m_found, which takeFound empties.
 * append adds records after all those already held, and forget marks a record that is still
 * waiting and drops it from m_found.
 */
#include "platform/db/SlicedFilter.h"

#include <QElapsedTimer>
#include <algorithm>
#include <limits>

namespace parvela::db {

namespace {

// The clock is read once per this many records looked at.
constexpr std::size_t RecordsBetweenClockReads = 128;

} // namespace

SlicedFilter::SlicedFilter(std::vector<int> records, Match match)
    : m_records(std::move(records)), m_match(std::move(match))
{
}

void SlicedFilter::run(long long nanoseconds, std::size_t minimumRecords)
{
    QElapsedTimer clock;
    clock.start();
    // Example: with m_next 1000, minimumRecords 50 and 1020 records, at least the records up to
    // 1020 are looked at.
    const std::size_t atLeastUntil = std::min(m_records.size(), m_next + minimumRecords);
    while (m_next < m_records.size()) {
        const std::size_t end = std::min(m_records.size(), m_next + RecordsBetweenClockReads);
        for (; m_next < end; ++m_next) {
            const int record = m_records[m_next];
            if (record != Forgotten && m_match(record))
                m_found.push_back(record);
        }
        // The clock is read only after each batch, so a step may overrun by up to one batch.
        if (m_next >= atLeastUntil && clock.nsecsElapsed() >= nanoseconds)
            break;
    }
}

void SlicedFilter::runToEnd()
{
    run(std::numeric_limits<long long>::max());
}

void SlicedFilter::append(const std::vector<int> &records)
{
    m_records.insert(m_records.end(), records.begin(), records.end());
}

void SlicedFilter::forget(int record)
{
    // The search starts at m_next, so a record that was already looked at is not marked, and only
    // its first waiting occurrence is.
    const auto at = std::find(m_records.begin() + std::ptrdiff_t(m_next), m_records.end(), record);
    if (at != m_records.end())
        *at = Forgotten;
    std::erase(m_found, record);
}

} // namespace parvela::db
