#pragma once

#include <cstddef>
#include <functional>
#include <utility>
#include <vector>

namespace parvela::db {

// A filter over record numbers that runs in steps of a bounded time, so that filtering many rows
// can share the event loop with everything else. Records are looked at in the order given, and
// those that match are kept in that order until taken. Records may be added at the end while it
// runs (rows that arrive later) and forgotten (rows that go) until they are taken.
class SlicedFilter {
public:
    using Match = std::function<bool(int record)>;

    SlicedFilter(std::vector<int> records, Match match);

    // Looks at records for about that many nanoseconds, and at least at minimumRecords of them (or
    // at all those left).
    void run(long long nanoseconds, std::size_t minimumRecords = 0);
    // Looks at every record left.
    void runToEnd();
    bool isDone() const { return m_next >= m_records.size(); }
    // The records found since the last time they were taken.
    std::vector<int> takeFound() { return std::exchange(m_found, {}); }

    void append(const std::vector<int> &records);
    // The record is neither looked at nor found, unless it was taken already.
    void forget(int record);

    // How many records were looked at, of how many in all.
    std::size_t examined() const { return m_next; }
    std::size_t size() const { return m_records.size(); }

private:
    static constexpr int Forgotten = -1;

    std::vector<int> m_records;
    std::size_t m_next = 0;   // the first record not looked at
    std::vector<int> m_found;
    Match m_match;
};

} // namespace parvela::db
