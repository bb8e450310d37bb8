#include "ledgers/journal/KeyOrderedTotals.h"

#include "platform/db/TextPool.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <cmath>
#include <limits>

namespace {

// UTF-8 bytes compared one by one follow code points; UTF-16 code units differ only in that
// characters beyond U+FFFF (four-byte sequences, led by F0..F4) come before U+E000..U+FFFF (led by
// EE and EF). Moving those two lead bytes above F4 gives code-unit order. They are never
// continuation bytes, and two texts equal up to a byte stand at the same character boundary there.
inline unsigned orderByte(unsigned char byte)
{
    return byte == 0xEE || byte == 0xEF ? byte + 7u : byte;
}

inline int compareOrdinal(QByteArrayView a, QByteArrayView b)
{
    // Equal bytes stay equal moved, so only the first byte that differs is moved. Eight bytes
    // are compared at a time: keys that follow each other share most of theirs.
    const qsizetype common = std::min(a.size(), b.size());
    qsizetype at = 0;
    if constexpr (std::endian::native == std::endian::little) {
        for (; at + 8 <= common; at += 8) {
            uint64_t x, y;
            std::memcpy(&x, a.data() + at, 8);
            std::memcpy(&y, b.data() + at, 8);
            if (x != y) {
                at += std::countr_zero(x ^ y) / 8;
                return orderByte(uchar(a[at])) < orderByte(uchar(b[at])) ? -1 : 1;
            }
        }
    }
    at += std::mismatch(a.data() + at, a.data() + common, b.data() + at).first - (a.data() + at);
    if (at < common)
        return orderByte(uchar(a[at])) < orderByte(uchar(b[at])) ? -1 : 1;
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

// A key's first sixteen bytes in order, packed so that two integer comparisons order most keys.
struct SortItem {
    uint64_t high;
    uint64_t low;
    uint32_t length;
    uint32_t keyId;
    int record;
};

constexpr uint32_t HeadBytes = 16;

SortItem sortItem(QByteArrayView key, uint32_t keyId, int record)
{
    SortItem item{0, 0, uint32_t(key.size()), keyId, record};
    const qsizetype n = std::min<qsizetype>(key.size(), HeadBytes);
    for (qsizetype i = 0; i < n; ++i) {
        uint64_t &word = i < 8 ? item.high : item.low;
        word |= uint64_t(orderByte(uchar(key[i]))) << (8 * (7 - (i % 8)));
    }
    return item;
}

} // namespace

inline KeyOrderedTotals::Micros KeyOrderedTotals::toMicros(double amount)
{
    // Below 2^51 every half is a double, so the product rounded to a double lies on the same side
    // of it as the exact product: its nearest whole number is the same, but for an exact tie.
    // Adding 1.5 * 2^52 leaves a number whose last place is a unit, so the addition rounds to the
    // nearest whole number (ties to even, as nearbyint does), and taking it away again is exact.
    constexpr double Below = 0x1p51, Shift = 0x1.8p52;
    const double scaled = amount * 1e6;
    if (std::fabs(scaled) < Below) {
        const double whole = (scaled + Shift) - Shift;
        if (std::fabs(scaled - whole) != 0.5)
            return Micros(static_cast<long long>(whole));
    }
    if (!std::isfinite(amount) || std::fabs(amount) > MaxAmount)
        return 0;
    return Micros(std::nearbyintl(static_cast<long double>(amount) * 1e6L));
}

inline KeyOrderedTotals::Micros KeyOrderedTotals::countedAmount(int record) const
{
    return m_countedOf[std::size_t(record)] ? toMicros(m_amountOf[std::size_t(record)]) : Micros(0);
}

void KeyOrderedTotals::clear()
{
    m_pool = nullptr;
    m_building = false;
    m_ordered = {};
    m_keyOf.clear();
    m_amountOf.clear();
    m_countedOf.clear();
    m_keptOf.clear();
    m_countedCount = 0;
    m_equalKeys = false;
    m_running = m_base = 0;
    m_sign = 1;
    m_lastKey = {};
    m_range.reset();
}

inline QByteArrayView KeyOrderedTotals::keyBytes(uint32_t keyId) const
{
    return keyId == NullKey ? QByteArrayView() : m_pool->bytes(keyId);
}

int KeyOrderedTotals::compareKeys(uint32_t a, uint32_t b) const
{
    return a == b ? 0 : compareOrdinal(keyBytes(a), keyBytes(b));
}

void KeyOrderedTotals::startBuild(const parvela::db::TextPool &pool, int records)
{
    clear();
    m_pool = &pool;
    m_building = true;
    m_ascending = m_descending = true;
    m_equalKeys = false;
    m_lowestKept = m_highestKept = 0;
    if (records > 0) {
        reserveRecord(records - 1);
        m_ordered.reserve(std::size_t(records));
    }
}

// Taken as they come: whether they come in key order (or its reverse) is seen on the way, so that
// the end needs no sort. Each record keeps the total of those before its run of equal keys: in
// reverse key order that is the total of the later keys, its own total once the whole is known.
void KeyOrderedTotals::append(const Item &item)
{
    if (!m_building || item.record < 0 || holds(item.record))
        return;
    const QByteArrayView key = keyBytes(item.keyId);
    bool sameKey = false;
    if (!m_ordered.empty()) {
        const int order = compareOrdinal(m_lastKey, key);
        m_ascending = m_ascending && order <= 0;
        m_descending = m_descending && order >= 0;
        sameKey = order == 0;
        m_equalKeys = m_equalKeys || sameKey;
    }
    reserveRecord(item.record);
    const std::size_t record = std::size_t(item.record);
    const Micros before = sameKey ? m_keptOf[std::size_t(m_ordered.back())] : m_running;
    m_keptOf[record] = before;
    m_keyOf[record] = item.keyId;
    m_amountOf[record] = item.amount;
    m_countedOf[record] = item.counted;
    if (item.counted) {
        m_lowestKept = std::min(m_lowestKept, before);
        m_highestKept = std::max(m_highestKept, before);
        m_running += toMicros(item.amount);
        ++m_countedCount;
    }
    m_ordered.push_back(item.record);
    m_lastKey = key;
}

void KeyOrderedTotals::finishBuild()
{
    if (!m_building)
        return;
    m_building = false;
    m_lastKey = {};
    if (m_descending) {
        std::reverse(m_ordered.begin(), m_ordered.end());
        m_base = m_running;
        m_sign = -1;
        m_range = std::pair(m_base - m_highestKept, m_base - m_lowestKept);
        return;
    }
    // Sorted here, equal keys may stand anywhere; in key order as they came, only if some came.
    const bool equalKeys = !m_ascending || m_equalKeys;
    if (!m_ascending)
        sortOrdered();
    makeTotals(equalKeys);
}

// Each run of equal keys shares the total that includes all of them. Whether any key is shared
// is known exactly afterwards.
void KeyOrderedTotals::makeTotals(bool equalKeys)
{
    m_base = 0;
    m_sign = 1;
    if (!equalKeys) {
        makeTotalsOfDistinctKeys();
        return;
    }
    bool anyCounted = false, anyShared = false;
    Micros running = 0, lowest = 0, highest = 0;
    for (std::size_t first = 0; first < m_ordered.size();) {
        std::size_t end = first;
        bool runCounted = false;
        do {
            const int record = m_ordered[end];
            runCounted = runCounted || m_countedOf[std::size_t(record)];
            running += countedAmount(record);
            ++end;
        } while (end < m_ordered.size()
                 && compareKeys(m_keyOf[std::size_t(m_ordered[end])], m_keyOf[std::size_t(m_ordered[first])]) == 0);
        anyShared = anyShared || end - first > 1;
        for (std::size_t i = first; i < end; ++i)
            m_keptOf[std::size_t(m_ordered[i])] = running;
        if (runCounted) {
            lowest = anyCounted ? std::min(lowest, running) : running;
            highest = anyCounted ? std::max(highest, running) : running;
            anyCounted = true;
        }
        first = end;
    }
    m_equalKeys = anyShared;
    m_range = std::pair(lowest, highest);
}

namespace {

// Adds on to a sum of whole millionths: always to a wide sum; to a narrow one only while it holds
// the result (false, and the sum is of no use, once it does not).
inline bool addOn(KeyOrderedTotals::Micros &sum, KeyOrderedTotals::Micros amount)
{
    sum += amount;
    return true;
}

inline bool addOn(int64_t &sum, KeyOrderedTotals::Micros amount)
{
    const auto narrow = static_cast<int64_t>(amount);
    return narrow == amount && !__builtin_add_overflow(sum, narrow, &sum);
}

} // namespace

// The same in one tight pass, every key its own: summed in 64 bits, which is much the faster, and
// again in 128 only if a sum goes beyond them.
void KeyOrderedTotals::makeTotalsOfDistinctKeys()
{
    if (!sumDistinctKeys<int64_t>())
        sumDistinctKeys<Micros>();
    m_equalKeys = false;
}

template <typename Sum>
bool KeyOrderedTotals::sumDistinctKeys()
{
    Sum running = 0;
    Sum lowest = std::numeric_limits<Sum>::max(), highest = std::numeric_limits<Sum>::min();
    // Records in key order mostly follow each other, so the arrays' blocks are looked up only
    // when a record lies in another block than the one before.
    constexpr std::size_t InBlock = ByRecord<char>::BlockSize - 1;
    std::size_t block = std::numeric_limits<std::size_t>::max();
    const char *counted = nullptr;
    const double *amounts = nullptr;
    Micros *kept = nullptr;
    for (const int record : m_ordered) {
        const std::size_t at = std::size_t(record);
        if ((at & ~InBlock) != block) {
            block = at & ~InBlock;
            counted = m_countedOf.blockOf(at);
            amounts = m_amountOf.blockOf(at);
            kept = m_keptOf.blockOf(at);
        }
        if (counted[at & InBlock]) {
            if (!addOn(running, toMicros(amounts[at & InBlock])))
                return false;
            lowest = std::min(lowest, running);
            highest = std::max(highest, running);
        }
        kept[at & InBlock] = running;
    }
    m_range = m_countedCount > 0 ? std::pair(Micros(lowest), Micros(highest)) : std::pair(Micros(0), Micros(0));
    return true;
}

void KeyOrderedTotals::recountAll()
{
    if (m_building || !m_pool)
        return;
    m_countedOf.fill(1);
    m_countedCount = int(m_ordered.size());
    makeTotals(m_equalKeys);
}

bool KeyOrderedTotals::recount(std::span<const int> counted)
{
    if (m_building || !m_pool)
        return false;
    m_countedOf.fill(0);
    for (int record : counted) {
        if (!holds(record)) {
            clear();
            return false;
        }
        m_countedOf[std::size_t(record)] = 1;
    }
    m_countedCount = int(counted.size());
    makeTotals(m_equalKeys);
    return true;
}

void KeyOrderedTotals::sortOrdered()
{
    std::vector<SortItem> sorted;
    sorted.reserve(m_ordered.size());
    for (int record : m_ordered) {
        const uint32_t keyId = m_keyOf[std::size_t(record)];
        sorted.push_back(sortItem(keyBytes(keyId), keyId, record));
    }
    std::sort(sorted.begin(), sorted.end(), [this](const SortItem &a, const SortItem &b) {
        if (a.high != b.high)
            return a.high < b.high;
        if (a.low != b.low)
            return a.low < b.low;
        if ((a.length > HeadBytes && b.length > HeadBytes)) {
            if (const int order = compareKeys(a.keyId, b.keyId))
                return order < 0;
        } else if (a.length != b.length) {
            return a.length < b.length;
        }
        return a.record < b.record;
    });
    for (std::size_t i = 0; i < sorted.size(); ++i)
        m_ordered[i] = sorted[i].record;
}

KeyOrderedTotals::Micros KeyOrderedTotals::total(int record) const
{
    return contains(record) ? heldTotal(record) : 0;
}

std::pair<KeyOrderedTotals::Micros, KeyOrderedTotals::Micros> KeyOrderedTotals::range() const
{
    if (m_countedCount == 0)
        return {0, 0};
    if (!m_range) {
        std::optional<std::pair<Micros, Micros>> range;
        for (int record : m_ordered) {
            if (!contains(record))
                continue;
            const Micros sum = heldTotal(record);
            range = range ? std::pair(std::min(range->first, sum), std::max(range->second, sum)) : std::pair(sum, sum);
        }
        m_range = range;
    }
    return *m_range;
}

std::size_t KeyOrderedTotals::lowerBound(uint32_t keyId) const
{
    const auto it = std::lower_bound(m_ordered.begin(), m_ordered.end(), keyId, [this](int record, uint32_t key) {
        return compareKeys(m_keyOf[std::size_t(record)], key) < 0;
    });
    return std::size_t(it - m_ordered.begin());
}

std::size_t KeyOrderedTotals::upperBound(uint32_t keyId) const
{
    const auto it = std::upper_bound(m_ordered.begin(), m_ordered.end(), keyId, [this](uint32_t key, int record) {
        return compareKeys(key, m_keyOf[std::size_t(record)]) < 0;
    });
    return std::size_t(it - m_ordered.begin());
}

std::size_t KeyOrderedTotals::slotOf(int record) const
{
    std::size_t i = lowerBound(m_keyOf[std::size_t(record)]);
    while (m_ordered[i] != record)
        ++i;
    return i;
}

// Every record from that place in key order on gains the amount.
void KeyOrderedTotals::addFrom(std::size_t first, Micros amount)
{
    if (amount == 0)
        return;
    const Micros change = m_sign * amount;
    for (std::size_t i = first; i < m_ordered.size(); ++i)
        m_keptOf[std::size_t(m_ordered[i])] += change;
}

inline void KeyOrderedTotals::reserveRecord(int record)
{
    if (std::size_t(record) < m_keyOf.size())
        return;
    const std::size_t more = std::size_t(record) + 1 - m_keyOf.size();
    m_keyOf.appendFilled(more, Absent);
    m_amountOf.appendUnwritten(more);
    m_countedOf.appendUnwritten(more);
    m_keptOf.appendUnwritten(more);
}

void KeyOrderedTotals::insert(const Item &item)
{
    if (!m_pool || item.record < 0 || holds(item.record))
        return;
    reserveRecord(item.record);
    const std::size_t first = lowerBound(item.keyId);
    const std::size_t end = upperBound(item.keyId);
    // Before the amount is added on: the total of its equal keys, else that of the key before.
    const Micros before = first < end ? heldTotal(m_ordered[first]) : first > 0 ? heldTotal(m_ordered[first - 1]) : Micros(0);
    m_equalKeys = m_equalKeys || first < end;
    m_ordered.insert(m_ordered.begin() + std::ptrdiff_t(end), item.record);
    m_keyOf[std::size_t(item.record)] = item.keyId;
    m_amountOf[std::size_t(item.record)] = item.amount;
    m_countedOf[std::size_t(item.record)] = item.counted;
    m_keptOf[std::size_t(item.record)] = kept(before);
    // A record held for its place only changes no total.
    if (!item.counted)
        return;
    ++m_countedCount;
    const Micros amount = countedAmount(item.record);
    takeIntoRange(before + amount, amount == 0 || first + 1 == m_ordered.size());
    addFrom(first, amount);
}

// A record's new total joins the known range when no other total changed with it (the newest key,
// as a rule, or no amount); otherwise the range is found again when asked for.
void KeyOrderedTotals::takeIntoRange(Micros total, bool othersUnchanged)
{
    if (m_countedCount == 1)
        m_range = std::pair(total, total);
    else if (m_range && othersUnchanged)
        m_range = std::pair(std::min(m_range->first, total), std::max(m_range->second, total));
    else
        m_range.reset();
}

void KeyOrderedTotals::update(const Item &item)
{
    if (!holds(item.record)) {
        insert(item);
        return;
    }
    if (compareKeys(m_keyOf[std::size_t(item.record)], item.keyId) != 0
        || bool(m_countedOf[std::size_t(item.record)]) != item.counted) {
        remove(item.record);
        insert(item);
        return;
    }
    m_range.reset();
    const Micros change = item.counted ? toMicros(item.amount) - countedAmount(item.record) : Micros(0);
    m_amountOf[std::size_t(item.record)] = item.amount;
    m_keyOf[std::size_t(item.record)] = item.keyId;
    addFrom(lowerBound(item.keyId), change);
}

void KeyOrderedTotals::remove(int record)
{
    if (!holds(record))
        return;
    const std::size_t slot = slotOf(record);
    const std::size_t first = lowerBound(m_keyOf[std::size_t(record)]);
    addFrom(first, -countedAmount(record));
    m_ordered.erase(m_ordered.begin() + std::ptrdiff_t(slot));
    m_keyOf[std::size_t(record)] = Absent;
    if (m_countedOf[std::size_t(record)])
        --m_countedCount;
    m_countedOf[std::size_t(record)] = 0;
    m_range.reset();
}
