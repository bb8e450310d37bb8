#pragma once

#include <algorithm>
#include <cstddef>
#include <memory>
#include <vector>

namespace parvela::db {

// An array that grows by fixed blocks: appending never moves what is stored and never holds more
// than one block beyond the elements in use, so a large load costs no copies and no slack.
template <typename T, int BlockBits = 14>
class ChunkedArray {
public:
    static constexpr std::size_t BlockSize = std::size_t(1) << BlockBits;

    std::size_t size() const { return m_size; }
    T &operator[](std::size_t i) { return m_blocks[i >> BlockBits][i & (BlockSize - 1)]; }
    const T &operator[](std::size_t i) const { return m_blocks[i >> BlockBits][i & (BlockSize - 1)]; }

    void push_back(const T &value)
    {
        if ((m_size >> BlockBits) == m_blocks.size())
            addBlock();
        (*this)[m_size++] = value;
    }
    // Appends count copies of the value, a block at a time.
    void appendFilled(std::size_t count, const T &value)
    {
        while (count > 0) {
            if ((m_size >> BlockBits) == m_blocks.size())
                addBlock();
            const std::size_t offset = m_size & (BlockSize - 1);
            const std::size_t n = std::min(count, BlockSize - offset);
            std::fill_n(&m_blocks.back()[offset], n, value);
            m_size += n;
            count -= n;
        }
    }
    void clear()
    {
        m_blocks.clear();
        m_blocks.shrink_to_fit();
        m_size = 0;
    }
    std::size_t bytes() const { return m_blocks.size() * BlockSize * sizeof(T) + m_blocks.capacity() * sizeof(void *); }

private:
    // Elements are written before they are read, so a new block is not cleared first.
    void addBlock() { m_blocks.push_back(std::make_unique_for_overwrite<T[]>(BlockSize)); }

    std::vector<std::unique_ptr<T[]>> m_blocks;
    std::size_t m_size = 0;
};

} // namespace parvela::db
