/*
 * Orders two UTF-8 byte strings without regard to case, folding ASCII letters byte by byte and
 * leaving everything from the first non-ASCII byte to QString.
 */
#include "platform/db/TextCompare.h"

#include <QString>

namespace parvela::db {

int compareTextNoCase(QByteArrayView a, QByteArrayView b)
{
    const qsizetype n = std::min(a.size(), b.size());
    for (qsizetype i = 0; i < n; ++i) {
        unsigned char x = static_cast<unsigned char>(a[i]);
        unsigned char y = static_cast<unsigned char>(b[i]);
        // The shared prefix so far is equal up to case, so only the two tails need decoding.
        if (x >= 0x80 || y >= 0x80)
            return QString::compare(QString::fromUtf8(a.sliced(i)), QString::fromUtf8(b.sliced(i)), Qt::CaseInsensitive);
        if (x >= 'A' && x <= 'Z')
            x = x - 'A' + 'a';
        if (y >= 'A' && y <= 'Z')
            y = y - 'A' + 'a';
        if (x != y)
            return x < y ? -1 : 1;
    }
    // A prefix sorts first: "ab" comes before "abc".
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

} // namespace parvela::db
