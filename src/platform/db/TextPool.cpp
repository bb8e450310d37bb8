#include "platform/db/TextPool.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <utility>

namespace parvela::db {

namespace {
constexpr uint32_t ArenaBlock = 1u << 20;
// After this many texts, a column with fewer repeats than one in four stops looking for them.
constexpr uint32_t SampleSize = 4096;
constexpr std::size_t FirstSlots = 256;
// Slots of the table before a growth moved at each text asked for: the old table is empty
// well before the new one is full enough to grow again (it grows when half full, and the old
// one has half as many slots).
constexpr std::size_t SlotsMovedAtATime = 8;
constexpr uint32_t LengthBytes = sizeof(uint32_t);

using textpool_detail::load4;
using textpool_detail::load8;

uint64_t mixWord(uint64_t hash, uint64_t word)
{
    hash ^= word * 0x9e3779b97f4a7c15ull;
    return std::rotl(hash, 29) * 0xbf58476d1ce4e5b9ull;
}

// A hash of every byte of the text and of its length, a word at a time, inline: most texts of a
// column are short, and hashing them is part of loading every cell.
uint64_t textHash(const char *p, std::size_t size)
{
    uint64_t hash = 0x243f6a8885a308d3ull ^ size;
    std::size_t i = 0;
    for (; i + 8 <= size; i += 8)
        hash = mixWord(hash, load8(p + i));
    if (i < size) {
        uint64_t last = 0;
        if (size >= 8)
            last = load8(p + size - 8);   // the last bytes, overlapping words already taken
        else if (size >= 4)
            last = uint64_t(load4(p)) << 32 | load4(p + size - 4);
        else
            last = uint64_t(uint8_t(p[0])) << 16 | uint64_t(uint8_t(p[size / 2])) << 8 | uint8_t(p[size - 1]);
        hash = mixWord(hash, last);
    }
    hash ^= hash >> 30;
    hash *= 0xbf58476d1ce4e5b9ull;
    hash ^= hash >> 27;
    hash *= 0x94d049bb133111ebull;
    return hash ^ (hash >> 31);
}

uint64_t textHash(QByteArrayView utf8)
{
    return textHash(utf8.data(), std::size_t(utf8.size()));
}

// The length stored before a text's bytes.
qsizetype storedLength(const char *text)
{
    return qsizetype(load4(text - LengthBytes));
}

} // namespace

TextPool::SlotTable::SlotTable(std::size_t size) : m_slots(static_cast<Slot *>(std::calloc(size, sizeof(Slot)))), m_size(size)
{
    if (!m_slots)
        throw std::bad_alloc();
}

std::size_t TextPool::SlotTable::slotOf(QByteArrayView utf8, uint32_t tag) const
{
    const std::size_t mask = m_size - 1;
    for (std::size_t slot = tag & mask;; slot = (slot + 1) & mask) {
        const Slot &candidate = (*this)[slot];
        if (candidate.idPlusOne == 0)
            return slot;
        if (candidate.tag == tag && storedLength(candidate.text) == utf8.size()
            && textpool_detail::sameBytes(candidate.text, utf8.data(), utf8.size()))
            return slot;
    }
}

// A slot known to hold a text not in the table yet: its place follows from its tag alone.
void TextPool::SlotTable::place(const Slot &slot)
{
    const std::size_t mask = m_size - 1;
    std::size_t at = slot.tag & mask;
    while ((*this)[at].idPlusOne != 0)
        at = (at + 1) & mask;
    (*this)[at] = slot;
}

TextPool::TextPool() : m_slots(FirstSlots) {}

void TextPool::clear()
{
    m_blocks.clear();
    m_blockSizes.clear();
    m_used = 0;
    m_refs.clear();
    m_slots = SlotTable(FirstSlots);
    m_moving = SlotTable();
    m_moved = 0;
    m_interned = 0;
    m_appendOnly = false;
    m_last = NotFound;
    m_lastData = nullptr;
    m_lastSize = -1;
}

// The number of a text looked for as a repeat, in the table and in the one its slots are
// moving from, or NotFound.
uint32_t TextPool::findRepeat(QByteArrayView utf8, uint32_t tag) const
{
    for (const SlotTable *table : {&m_slots, &m_moving}) {
        if (table->empty())
            continue;
        const Slot &slot = (*table)[table->slotOf(utf8, tag)];
        if (slot.idPlusOne != 0)
            return slot.idPlusOne - 1;
    }
    return NotFound;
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
    return findRepeat(utf8, uint32_t(textHash(utf8) >> 32));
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
        m_refs.push_back(store(utf8, false));
        return count() - 1;
    }
    if (++m_interned == SampleSize && count() > SampleSize / 4 * 3) {
        m_appendOnly = true;
        m_slots = SlotTable();
        m_moving = SlotTable();
        return addOrFind(utf8);
    }
    moveSlots(SlotsMovedAtATime);
    const uint32_t tag = uint32_t(textHash(utf8) >> 32);
    Slot &slot = m_slots[m_slots.slotOf(utf8, tag)];
    if (slot.idPlusOne != 0)
        return slot.idPlusOne - 1;
    if (!m_moving.empty()) {
        const Slot &moving = m_moving[m_moving.slotOf(utf8, tag)];
        if (moving.idPlusOne != 0)
            return moving.idPlusOne - 1;
    }
    const uint32_t id = count();
    const Ref ref = store(utf8, true);
    m_refs.push_back(ref);
    slot = Slot{m_blocks[ref.block].get() + ref.offset, id + 1, tag};
    if (std::size_t(count()) * 2 > m_slots.size())
        grow();
    return id;
}

TextPool::Ref TextPool::store(QByteArrayView utf8, bool withLength)
{
    const uint32_t length = uint32_t(utf8.size());
    const uint32_t needed = length + (withLength ? LengthBytes : 0);
    if (m_blocks.empty() || m_used + needed > m_blockSizes.back()) {
        // A text larger than a block gets a block of its own size.
        // Blocks start small and double up to the arena size, so a small set stays small.
        const uint32_t next = m_blockSizes.empty() ? 4096u : std::min(ArenaBlock, m_blockSizes.back() * 2);
        const uint32_t size = std::max(next, needed);
        m_blocks.emplace_back(new char[size]);
        m_blockSizes.push_back(size);
        m_used = 0;
    }
    char *at = m_blocks.back().get() + m_used;
    if (withLength) {
        std::memcpy(at, &length, LengthBytes);
        at += LengthBytes;
    }
    if (length)
        std::memcpy(at, utf8.data(), length);
    const Ref ref{uint32_t(m_blocks.size() - 1), uint32_t(at - m_blocks.back().get()), length};
    m_used += needed;
    return ref;
}

void TextPool::grow()
{
    moveSlots(m_moving.size());
    m_moving = std::exchange(m_slots, SlotTable(m_slots.size() * 2));
    m_moved = 0;
}

void TextPool::moveSlots(std::size_t count)
{
    if (m_moving.empty())
        return;
    const std::size_t end = std::min(m_moving.size(), m_moved + count);
    for (; m_moved < end; ++m_moved) {
        if (m_moving[m_moved].idPlusOne != 0)
            m_slots.place(m_moving[m_moved]);
    }
    if (m_moved == m_moving.size())
        m_moving = SlotTable();
}

std::size_t TextPool::memoryBytes() const
{
    std::size_t total = m_refs.bytes() + (m_slots.size() + m_moving.size()) * sizeof(Slot);
    for (uint32_t size : m_blockSizes)
        total += size;
    return total;
}

} // namespace parvela::db
