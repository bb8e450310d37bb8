#pragma once

#include "platform/db/ChunkedArray.h"

#include <QByteArrayView>
#include <QString>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

namespace parvela::db {

// Distinct texts of one column, stored once as UTF-8 and named by a number. A column of a
// loaded set holds these numbers, so a text repeated on a million rows costs four bytes a row.
// A column whose texts turn out to be nearly all different (a key) stops looking for repeats:
// its texts are then simply appended, and finding one reads them all. A text equal to the one
// interned just before gets its number without hashing, in either way. While repeats are looked
// for, a text is stored after its length, and the table that finds it points at its bytes, so
// that telling whether a slot holds the text asked for reads the slot and the text, nothing else.
class TextPool {
public:
    TextPool();

    // The number of the text, adding it when new.
    uint32_t intern(QByteArrayView utf8);
    // The number of the text, or NotFound.
    uint32_t find(QByteArrayView utf8) const;
    static constexpr uint32_t NotFound = 0xffffffffu;

    QByteArrayView bytes(uint32_t id) const;
    QString text(uint32_t id) const { return QString::fromUtf8(bytes(id)); }
    uint32_t count() const { return uint32_t(m_refs.size()); }
    std::size_t memoryBytes() const;
    void clear();

private:
    struct Ref {
        uint32_t block;
        uint32_t offset;
        uint32_t length;
    };
    // A slot of the table that finds repeats: where the text's bytes are (its length in the four
    // bytes before them), its number + 1 (0 = an empty slot) and the upper half of its hash,
    // which places it in the table and is compared before the text itself. All bytes zero: empty.
    struct Slot {
        const char *text;
        uint32_t idPlusOne;
        uint32_t tag;
    };
    // Slots with open addressing and linear probing, in memory that comes zeroed from the
    // system: making a large table costs no pass over it, and a page is first touched when a
    // slot on it is taken.
    class SlotTable {
    public:
        SlotTable() = default;
        explicit SlotTable(std::size_t size);
        std::size_t size() const { return m_size; }
        bool empty() const { return m_size == 0; }
        Slot &operator[](std::size_t i) { return m_slots.get()[i]; }
        const Slot &operator[](std::size_t i) const { return m_slots.get()[i]; }
        // The slot that holds the text, or the empty one where it would go.
        std::size_t slotOf(QByteArrayView utf8, uint32_t tag) const;
        void place(const Slot &slot);

    private:
        struct FreeSlots {
            void operator()(Slot *table) const { std::free(table); }
        };
        std::unique_ptr<Slot, FreeSlots> m_slots;
        std::size_t m_size = 0;
    };

    uint32_t internNew(QByteArrayView utf8);
    uint32_t addOrFind(QByteArrayView utf8);
    uint32_t findRepeat(QByteArrayView utf8, uint32_t tag) const;
    void grow();
    void moveSlots(std::size_t count);
    // Copies the text into the last block (a new one when it does not fit), after its length
    // when asked to.
    Ref store(QByteArrayView utf8, bool withLength);

    // The text interned last, read for every text a load writes: its number and where its bytes
    // are (blocks never move).
    const char *m_lastData = nullptr;
    qsizetype m_lastSize = -1;
    uint32_t m_last = NotFound;
    std::vector<std::unique_ptr<char[]>> m_blocks;
    std::vector<uint32_t> m_blockSizes;
    uint32_t m_used = 0;                 // bytes used in the last block
    ChunkedArray<Ref> m_refs;
    SlotTable m_slots;                   // where texts are added
    // The table before the last growth, while its slots move to the new one a few at a time,
    // oldest first, so that no single text added pays for moving them all.
    SlotTable m_moving;
    std::size_t m_moved = 0;             // slots of m_moving moved so far
    uint32_t m_interned = 0;             // texts asked for while repeats are looked for
    bool m_appendOnly = false;
};

namespace textpool_detail {

inline uint64_t load8(const char *p)
{
    uint64_t value;
    std::memcpy(&value, p, 8);
    return value;
}

inline uint32_t load4(const char *p)
{
    uint32_t value;
    std::memcpy(&value, p, 4);
    return value;
}

// Whether two texts of one size are equal; short texts, the usual case, compared word by word,
// their last bytes by a word that overlaps those compared before.
inline bool sameBytes(const char *a, const char *b, qsizetype size)
{
    if (size > 32)
        return std::memcmp(a, b, std::size_t(size)) == 0;
    if (size >= 8) {
        for (qsizetype i = 0; i + 8 < size; i += 8) {
            if (load8(a + i) != load8(b + i))
                return false;
        }
        return load8(a + size - 8) == load8(b + size - 8);
    }
    if (size >= 4)
        return load4(a) == load4(b) && load4(a + size - 4) == load4(b + size - 4);
    // One to three bytes: the first, the middle and the last are all of them.
    return size == 0 || (a[0] == b[0] && a[size / 2] == b[size / 2] && a[size - 1] == b[size - 1]);
}

} // namespace textpool_detail

inline uint32_t TextPool::intern(QByteArrayView utf8)
{
    if (utf8.size() == m_lastSize && textpool_detail::sameBytes(m_lastData, utf8.data(), m_lastSize))
        return m_last;
    return internNew(utf8);
}

inline QByteArrayView TextPool::bytes(uint32_t id) const
{
    const Ref &ref = m_refs[id];
    return QByteArrayView(m_blocks[ref.block].get() + ref.offset, qsizetype(ref.length));
}

} // namespace parvela::db
