#pragma once

#include "platform/db/ChunkedArray.h"

#include <QByteArrayView>
#include <QString>
#include <cstdint>
#include <vector>

namespace parvela::db {

// Distinct texts of one column, stored once as UTF-8 and named by a number. A column of a
// loaded set holds these numbers, so a text repeated on a million rows costs four bytes a row.
// A column whose texts turn out to be nearly all different (a key) stops looking for repeats:
// its texts are then simply appended, and finding one reads them all.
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
};

inline QByteArrayView TextPool::bytes(uint32_t id) const
{
    const Ref &ref = m_refs[id];
    return QByteArrayView(m_blocks[ref.block].get() + ref.offset, qsizetype(ref.length));
}

} // namespace parvela::db
