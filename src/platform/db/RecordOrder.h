#pragma once

#include <algorithm>
#include <cstddef>
#include <iterator>
#include <memory>
#include <span>
#include <vector>

namespace parvela::db {

// Record numbers in an order, in one block with room kept before the first as well as after the
// last: a record put in moves only those on the nearer side of its place, so one put first (a new
// entry in a list shown newest first) moves no other. Room is made only where a record went that
// found none, and memory not yet used is not touched.
class RecordOrder {
public:
    RecordOrder() = default;
    RecordOrder(const std::vector<int> &records) { *this = records; }
    RecordOrder &operator=(const std::vector<int> &records)
    {
        clear();
        insert(end(), records.begin(), records.end());
        return *this;
    }

    std::size_t size() const { return m_size; }
    bool empty() const { return m_size == 0; }
    std::size_t capacity() const { return m_length; }
    int *begin() { return m_block.get() + m_first; }
    int *end() { return begin() + m_size; }
    const int *begin() const { return m_block.get() + m_first; }
    const int *end() const { return begin() + m_size; }
    int &operator[](std::size_t i) { return begin()[i]; }
    int operator[](std::size_t i) const { return begin()[i]; }
    int front() const { return *begin(); }
    std::span<const int> span() const { return {begin(), m_size}; }

    void clear()
    {
        m_first = 0;
        m_size = 0;
    }
    void push_back(int record) { insert(end(), &record, &record + 1); }
    int *insert(const int *at, int record) { return insert(at, &record, &record + 1); }

    template <typename It>
    int *insert(const int *at, It first, It last)
    {
        const std::size_t index = std::size_t(at - begin());
        const std::size_t count = std::size_t(std::distance(first, last));
        const bool nearFront = index < m_size - index;
        if (nearFront && m_first >= count) {
            std::move(begin(), begin() + index, begin() - count);
            m_first -= count;
        } else if (!nearFront && m_length - m_first - m_size >= count) {
            std::move_backward(begin() + index, end(), end() + count);
        } else {
            regrow(index, count, nearFront);
        }
        std::copy(first, last, begin() + index);
        m_size += count;
        return begin() + index;
    }

    void erase(const int *at)
    {
        const std::size_t index = std::size_t(at - begin());
        if (index < m_size / 2) {
            std::move_backward(begin(), begin() + index, begin() + index + 1);
            ++m_first;
        } else {
            std::move(begin() + index + 1, end(), begin() + index);
        }
        --m_size;
    }

private:
    // A new block with a gap of count at index: the side that ran out of room gets as much room
    // as there are records, the other side keeps the room it had.
    void regrow(std::size_t index, std::size_t count, bool nearFront)
    {
        const std::size_t used = m_size + count;
        const std::size_t added = std::max<std::size_t>(16, used);
        const std::size_t first = nearFront ? added : m_first;
        const std::size_t after = nearFront ? m_length - m_first - m_size : added;
        const std::size_t length = first + used + after;
        std::unique_ptr<int[]> block(new int[length]);
        std::copy(begin(), begin() + index, block.get() + first);
        std::copy(begin() + index, end(), block.get() + first + index + count);
        m_block = std::move(block);
        m_length = length;
        m_first = first;
    }

    std::unique_ptr<int[]> m_block;
    std::size_t m_length = 0;   // of the block
    std::size_t m_first = 0;    // where the records start in it
    std::size_t m_size = 0;
};

} // namespace parvela::db
