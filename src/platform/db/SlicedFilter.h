#pragma once

#include <cstddef>
#include <functional>
#include <vector>

namespace parvela::db {

// A filter over record numbers that runs in steps of a bounded time, so that filtering many rows
// can share the event loop with everything else. Records are looked at in the order given, and
// those that match come out of each step in that order. Records may be added at the end while it
// runs (rows that arrive later) and forgotten (rows that go) before they are looked at.
class SlicedFilter {
public:
    using Match = std::function<bool(int record)>;

    SlicedFilter(std::vector<int> records, Match match);

    // Looks at records for about that many nanoseconds, and at least at minimumRecords of them (or
    // at all those left); returns those that match.
    std::vector<int> run(long long nanoseconds, std::size_t minimumRecords = 0);
    // Looks at every record left.
    std::vector<int> runToEnd();
    bool isDone() const { return m_next >= m_records.size(); }

    void append(const std::vector<int> &records);
    // The record is not looked at when it is still to come.
    void forget(int record);

    // How many records were looked at, of how many in all.
    std::size_t examined() const { return m_next; }
    std::size_t size() const { return m_records.size(); }

private:
    static constexpr int Forgotten = -1;

    std::vector<int> m_records;
    std::size_t m_next = 0;   // the first record not looked at
    Match m_match;
};

} // namespace parvela::db
