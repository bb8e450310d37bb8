#pragma once

#include <algorithm>
#include <cstddef>
#include <memory>
#include <vector>

namespace parvela::db {

// An array that grows by fixed blocks: once its first block is full, appending never moves what is
// stored and never holds more than one block beyond the elements in use, so a large load costs no
// copies and no slack. The first block starts small and doubles (moving what it holds) until it is
// full, so a short array (a piece of rows on its way) takes little memory, which the allocator
// hands out again without asking the system for pages. Blocks are not cleared: only the elements
// appended are written.
template <typename T, int BlockBits = 14>
class ChunkedArray {
public:
    static constexpr std::size_t BlockSize = std::size_t(1) << BlockBits;

    std::size_t size() const { return m_size; }
    T &operator[](std::size_t i) { return m_blocks[i >> BlockBits][i & (BlockSize - 1)]; }
    const T &operator[](std::size_t i) const { return m_blocks[i >> BlockBits][i & (BlockSize - 1)]; }

    void push_back(const T &value)
    {
        if (m_size == m_capacity)
            grow(1);
        (*this)[m_size++] = value;
    }
    // Appends count copies of the value, a block at a time.
    void appendFilled(std::size_t count, const T &value)
    {
        append(count, [&value](T *first, std::size_t n) { std::fill_n(first, n, value); });
    }
    // Appends count elements left unwritten, for an array whose every element is written before
    // it is read.
    void appendUnwritten(std::size_t count)
    {
        append(count, [](T *, std::size_t) {});
    }
    void fill(const T &value)
    {
        for (std::size_t first = 0; first < m_size; first += BlockSize)
            std::fill_n(&(*this)[first], std::min(BlockSize, m_size - first), value);
    }
    // The first element of the block that holds element i: the elements of a block lie side by
    // side, so a walk that stays in one block reads them through this pointer alone.
    T *blockOf(std::size_t i) { return m_blocks[i >> BlockBits].get(); }
    const T *blockOf(std::size_t i) const { return m_blocks[i >> BlockBits].get(); }
    void clear()
    {
        m_blocks.clear();
        m_blocks.shrink_to_fit();
        m_size = 0;
        m_capacity = 0;
    }
    std::size_t bytes() const { return m_capacity * sizeof(T) + m_blocks.capacity() * sizeof(void *); }

private:
    static constexpr std::size_t FirstBlockSize = 64;

    template <typename Write>
    void append(std::size_t count, Write write)
    {
        while (count > 0) {
            if (m_size == m_capacity)
                grow(count);
            const std::size_t n = std::min(count, m_capacity - m_size);
            write(&(*this)[m_size], n);
            m_size += n;
            count -= n;
        }
    }

    // Room for at least one more element, and for up to wanted more while the first block grows.
    void grow(std::size_t wanted)
    {
        if (m_capacity >= BlockSize) {
            m_blocks.push_back(std::make_unique_for_overwrite<T[]>(BlockSize));
            m_capacity += BlockSize;
            return;
        }
        const std::size_t capacity = std::min(BlockSize, std::max({m_capacity * 2, m_size + wanted, FirstBlockSize}));
        auto block = std::make_unique_for_overwrite<T[]>(capacity);
        if (!m_blocks.empty())
            std::copy_n(m_blocks.front().get(), m_size, block.get());
        m_blocks.clear();
        m_blocks.push_back(std::move(block));
        m_capacity = capacity;
    }

    std::vector<std::unique_ptr<T[]>> m_blocks;
    std::size_t m_size = 0;
    std::size_t m_capacity = 0;   // elements the blocks hold room for
};

} // namespace parvela::db
