#pragma once

#include "platform/db/ChunkedArray.h"

#include <QByteArrayView>
#include <QString>
#include <cstdint>
#include <cstring>
#include <vector>

namespace parvela::db {

// Distinct texts of one column, stored once as UTF-8 and named by a number. A column of a
// loaded set holds these numbers, so a text repeated on a million rows costs four bytes a row.
// A column whose texts turn out to be nearly all different (a key) stops looking for repeats:
// its texts are then simply appended, and finding one reads them all. A text equal to the one
// interned just before gets its number without hashing, in either way.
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
    uint32_t internNew(QByteArrayView utf8);
    uint32_t addOrFind(QByteArrayView utf8);
    std::size_t slotOf(QByteArrayView utf8, std::size_t hash) const;
    void grow();
    Ref store(QByteArrayView utf8);

    std::vector<std::unique_ptr<char[]>> m_blocks;
    std::vector<uint32_t> m_blockSizes;
    uint32_t m_used = 0;                 // bytes used in the last block
    ChunkedArray<Ref> m_refs;
    // Open addressing with linear probing: the upper half of a slot holds the upper bits of the
    // text's hash (compared before the text itself), the lower half id + 1, 0 = empty.
    std::vector<uint64_t> m_slots;
    uint32_t m_interned = 0;             // texts asked for while repeats are looked for
    bool m_appendOnly = false;
    // The text interned last: its number and where its bytes are (blocks never move).
    uint32_t m_last = NotFound;
    const char *m_lastData = nullptr;
    qsizetype m_lastSize = -1;
};

namespace textpool_detail {

// Whether two texts of one size are equal; short texts, the usual case, compared word by word.
inline bool sameBytes(const char *a, const char *b, qsizetype size)
{
    if (size > 32)
        return std::memcmp(a, b, std::size_t(size)) == 0;
    qsizetype i = 0;
    for (; i + 8 <= size; i += 8) {
        uint64_t x, y;
        std::memcpy(&x, a + i, 8);
        std::memcpy(&y, b + i, 8);
        if (x != y)
            return false;
    }
    for (; i < size; ++i) {
        if (a[i] != b[i])
            return false;
    }
    return true;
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
