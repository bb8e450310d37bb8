#include "platform/db/TextPool.h"

#include <QHashFunctions>
#include <algorithm>
#include <cstring>

namespace parvela::db {

namespace {
constexpr uint32_t ArenaBlock = 1u << 20;
// After this many texts, a column with fewer repeats than one in four stops looking for them.
constexpr uint32_t SampleSize = 4096;
}

TextPool::TextPool()
{
    m_slots.assign(1024, 0);
}

void TextPool::clear()
{
    m_blocks.clear();
    m_blockSizes.clear();
    m_used = 0;
    m_refs.clear();
    m_slots.assign(1024, 0);
    m_interned = 0;
    m_appendOnly = false;
    m_last = NotFound;
    m_lastData = nullptr;
    m_lastSize = -1;
}

namespace {

uint64_t tagOf(std::size_t hash)
{
    return uint64_t(hash >> 32 | 1) << 32;   // never zero, so a used slot is never 0
}

} // namespace

std::size_t TextPool::slotOf(QByteArrayView utf8, std::size_t hash) const
{
    const std::size_t mask = m_slots.size() - 1;
    const uint64_t tag = tagOf(hash);
    std::size_t slot = hash & mask;
    while (m_slots[slot] != 0) {
        if ((m_slots[slot] & 0xffffffff00000000ull) == tag) {
            const QByteArrayView candidate = bytes(uint32_t(m_slots[slot]) - 1);
            if (candidate.size() == utf8.size() && textpool_detail::sameBytes(candidate.data(), utf8.data(), utf8.size()))
                return slot;
        }
        slot = (slot + 1) & mask;
    }
    return slot;
}

uint32_t TextPool::find(QByteArrayView utf8) const
{
    if (m_appendOnly) {
        for (uint32_t id = 0; id < count(); ++id) {
            const QByteArrayView candidate = bytes(id);
            if (candidate.size() == utf8.size()
                && std::memcmp(candidate.data(), utf8.data(), std::size_t(utf8.size())) == 0)
                return id;
        }
        return NotFound;
    }
    const std::size_t slot = slotOf(utf8, qHashBits(utf8.data(), std::size_t(utf8.size())));
    return m_slots[slot] == 0 ? NotFound : uint32_t(m_slots[slot]) - 1;
}

uint32_t TextPool::internNew(QByteArrayView utf8)
{
    m_last = addOrFind(utf8);
    const QByteArrayView stored = bytes(m_last);
    m_lastData = stored.data();
    m_lastSize = stored.size();
    return m_last;
}

uint32_t TextPool::addOrFind(QByteArrayView utf8)
{
    if (m_appendOnly) {
        m_refs.push_back(store(utf8));
        return count() - 1;
    }
    if (++m_interned == SampleSize && count() > SampleSize / 4 * 3) {
        m_appendOnly = true;
        m_slots = {};
        return addOrFind(utf8);
    }
    const std::size_t hash = qHashBits(utf8.data(), std::size_t(utf8.size()));
    const std::size_t slot = slotOf(utf8, hash);
    if (m_slots[slot] != 0)
        return uint32_t(m_slots[slot]) - 1;
    const uint32_t id = count();
    m_refs.push_back(store(utf8));
    m_slots[slot] = tagOf(hash) | (uint64_t(id) + 1);
    if (std::size_t(count()) * 2 > m_slots.size())
        grow();
    return id;
}

TextPool::Ref TextPool::store(QByteArrayView utf8)
{
    const uint32_t length = uint32_t(utf8.size());
    if (m_blocks.empty() || m_used + length > m_blockSizes.back()) {
        // A text larger than a block gets a block of its own size.
        // Blocks start small and double up to the arena size, so a small set stays small.
        const uint32_t next = m_blockSizes.empty() ? 4096u : std::min(ArenaBlock, m_blockSizes.back() * 2);
        const uint32_t size = std::max(next, length);
        m_blocks.emplace_back(new char[size]);
        m_blockSizes.push_back(size);
        m_used = 0;
    }
    Ref ref{uint32_t(m_blocks.size() - 1), m_used, length};
    if (length)
        std::memcpy(m_blocks.back().get() + m_used, utf8.data(), length);
    m_used += length;
    return ref;
}

void TextPool::grow()
{
    std::vector<uint64_t> old;
    old.swap(m_slots);
    m_slots.assign(old.size() * 2, 0);
    const std::size_t mask = m_slots.size() - 1;
    for (uint64_t entry : old) {
        if (entry == 0)
            continue;
        const QByteArrayView text = bytes(uint32_t(entry) - 1);
        std::size_t slot = qHashBits(text.data(), std::size_t(text.size())) & mask;
        while (m_slots[slot] != 0)
            slot = (slot + 1) & mask;
        m_slots[slot] = entry;
    }
}

std::size_t TextPool::memoryBytes() const
{
    std::size_t total = m_refs.bytes() + m_slots.capacity() * sizeof(uint64_t);
    for (uint32_t size : m_blockSizes)
        total += size;
    return total;
}

} // namespace parvela::db
