#include "ledgers/journal/KeyOrderedTotals.h"

#include "platform/db/TextPool.h"

#include <algorithm>
#include <cmath>

namespace {

// UTF-8 bytes compared one by one follow code points; UTF-16 code units differ only in that
// characters beyond U+FFFF (four-byte sequences, led by F0..F4) come before U+E000..U+FFFF (led by
// EE and EF). Moving those two lead bytes above F4 gives code-unit order. They are never
// continuation bytes, and two texts equal up to a byte stand at the same character boundary there.
inline unsigned orderByte(unsigned char byte)
{
    return byte == 0xEE || byte == 0xEF ? byte + 7u : byte;
}

int compareOrdinal(QByteArrayView a, QByteArrayView b)
{
    const qsizetype common = std::min(a.size(), b.size());
    for (qsizetype i = 0; i < common; ++i) {
        const unsigned x = orderByte(uchar(a[i])), y = orderByte(uchar(b[i]));
        if (x != y)
            return x < y ? -1 : 1;
    }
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

KeyOrderedTotals::Micros KeyOrderedTotals::toMicros(double amount)
{
    if (!std::isfinite(amount) || std::fabs(amount) > MaxAmount)
        return 0;
    // Below 2^52 every half is a double, so the product rounded to a double lies on the same side
    // of it as the exact product: its nearest whole number is the same, but for an exact tie.
    const double scaled = amount * 1e6;
    if (std::fabs(scaled) < 4.0e15) {
        const double whole = std::nearbyint(scaled);
        if (std::fabs(scaled - whole) != 0.5)
            return Micros(static_cast<long long>(whole));
    }
    return Micros(std::nearbyintl(static_cast<long double>(amount) * 1e6L));
}

void KeyOrderedTotals::clear()
{
    m_pool = nullptr;
    m_building = false;
    m_ordered = {};
    m_keyOf = {};
    m_amountOf = {};
    m_totalOf = {};
}

int KeyOrderedTotals::compareKeys(uint32_t a, uint32_t b) const
{
    if (a == b)
        return 0;
    const QByteArrayView x = a == NullKey ? QByteArrayView() : m_pool->bytes(a);
    const QByteArrayView y = b == NullKey ? QByteArrayView() : m_pool->bytes(b);
    return compareOrdinal(x, y);
}

void KeyOrderedTotals::build(const parvela::db::TextPool &pool, const std::vector<int> &records,
                             const std::function<Item(int record)> &itemOf)
{
    startBuild(pool);
    for (int record : records)
        append(itemOf(record));
    finishBuild();
}

void KeyOrderedTotals::startBuild(const parvela::db::TextPool &pool)
{
    clear();
    m_pool = &pool;
    m_building = true;
    m_ascending = m_descending = true;
    m_equalKeys = false;
}

// Taken as they come: whether they come in key order (or its reverse) is seen on the way, so that
// the end needs no sort.
void KeyOrderedTotals::append(const Item &item)
{
    if (!m_building || item.record < 0 || contains(item.record))
        return;
    if (!m_ordered.empty()) {
        const int order = compareKeys(m_ordered.back().keyId, item.keyId);
        m_ascending = m_ascending && order <= 0;
        m_descending = m_descending && order >= 0;
        m_equalKeys = m_equalKeys || order == 0;
    }
    reserveRecord(item.record);
    m_keyOf[std::size_t(item.record)] = item.keyId;
    m_amountOf[std::size_t(item.record)] = item.amount;
    m_ordered.push_back({item.keyId, item.record});
}

void KeyOrderedTotals::finishBuild()
{
    if (!m_building)
        return;
    m_building = false;
    if (m_descending && !m_ascending)
        std::reverse(m_ordered.begin(), m_ordered.end());
    else if (!m_ascending)
        sortOrdered();
    // Each run of equal keys shares the total that includes all of them.
    const bool sorted = m_ascending || m_descending;
    const bool runs = !sorted || m_equalKeys;
    m_totalOf.assign(m_keyOf.size(), 0);
    Micros running = 0;
    for (std::size_t first = 0; first < m_ordered.size();) {
        std::size_t end = first;
        do {
            running += m_amountOf[std::size_t(m_ordered[end].record)];
            ++end;
        } while (runs && end < m_ordered.size() && compareKeys(m_ordered[end].keyId, m_ordered[first].keyId) == 0);
        for (std::size_t i = first; i < end; ++i)
            m_totalOf[std::size_t(m_ordered[i].record)] = running;
        first = end;
    }
}

void KeyOrderedTotals::sortOrdered()
{
    std::vector<SortItem> sorted;
    sorted.reserve(m_ordered.size());
    for (const Slot &slot : m_ordered)
        sorted.push_back(sortItem(slot.keyId == NullKey ? QByteArrayView() : m_pool->bytes(slot.keyId), slot.keyId, slot.record));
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
        m_ordered[i] = {sorted[i].keyId, sorted[i].record};
}

bool KeyOrderedTotals::contains(int record) const
{
    return record >= 0 && std::size_t(record) < m_keyOf.size() && m_keyOf[std::size_t(record)] != Absent;
}

KeyOrderedTotals::Micros KeyOrderedTotals::total(int record) const
{
    return contains(record) ? m_totalOf[std::size_t(record)] : 0;
}

std::pair<KeyOrderedTotals::Micros, KeyOrderedTotals::Micros> KeyOrderedTotals::range() const
{
    if (m_ordered.empty())
        return {0, 0};
    Micros lowest = m_totalOf[std::size_t(m_ordered.front().record)];
    Micros highest = lowest;
    for (const Slot &slot : m_ordered) {
        const Micros total = m_totalOf[std::size_t(slot.record)];
        lowest = std::min(lowest, total);
        highest = std::max(highest, total);
    }
    return {lowest, highest};
}

std::size_t KeyOrderedTotals::lowerBound(uint32_t keyId) const
{
    const auto it = std::lower_bound(m_ordered.begin(), m_ordered.end(), keyId,
                                     [this](const Slot &slot, uint32_t key) { return compareKeys(slot.keyId, key) < 0; });
    return std::size_t(it - m_ordered.begin());
}

std::size_t KeyOrderedTotals::upperBound(uint32_t keyId) const
{
    const auto it = std::upper_bound(m_ordered.begin(), m_ordered.end(), keyId,
                                     [this](uint32_t key, const Slot &slot) { return compareKeys(key, slot.keyId) < 0; });
    return std::size_t(it - m_ordered.begin());
}

std::size_t KeyOrderedTotals::slotOf(int record) const
{
    std::size_t i = lowerBound(m_keyOf[std::size_t(record)]);
    while (m_ordered[i].record != record)
        ++i;
    return i;
}

// Every record from that place in key order on gains the amount.
void KeyOrderedTotals::addFrom(std::size_t first, Micros amount)
{
    if (amount == 0)
        return;
    for (std::size_t i = first; i < m_ordered.size(); ++i)
        m_totalOf[std::size_t(m_ordered[i].record)] += amount;
}

void KeyOrderedTotals::reserveRecord(int record)
{
    if (std::size_t(record) < m_keyOf.size())
        return;
    m_keyOf.resize(std::size_t(record) + 1, Absent);
    m_amountOf.resize(std::size_t(record) + 1, 0);
    m_totalOf.resize(std::size_t(record) + 1, 0);
}

void KeyOrderedTotals::insert(const Item &item)
{
    if (!m_pool || item.record < 0 || contains(item.record))
        return;
    reserveRecord(item.record);
    const std::size_t first = lowerBound(item.keyId);
    const std::size_t end = upperBound(item.keyId);
    // Before the amount is added on: the total of its equal keys, else that of the key before.
    const Micros before = first < end ? m_totalOf[std::size_t(m_ordered[first].record)]
                          : first > 0 ? m_totalOf[std::size_t(m_ordered[first - 1].record)]
                                      : Micros(0);
    m_ordered.insert(m_ordered.begin() + std::ptrdiff_t(end), Slot{item.keyId, item.record});
    m_keyOf[std::size_t(item.record)] = item.keyId;
    m_amountOf[std::size_t(item.record)] = item.amount;
    m_totalOf[std::size_t(item.record)] = before;
    addFrom(first, item.amount);
}

void KeyOrderedTotals::update(const Item &item)
{
    if (!contains(item.record)) {
        insert(item);
        return;
    }
    if (compareKeys(m_keyOf[std::size_t(item.record)], item.keyId) != 0) {
        remove(item.record);
        insert(item);
        return;
    }
    Micros &amount = m_amountOf[std::size_t(item.record)];
    const Micros change = item.amount - amount;
    amount = item.amount;
    m_keyOf[std::size_t(item.record)] = item.keyId;
    std::size_t slot = slotOf(item.record);
    m_ordered[slot].keyId = item.keyId;
    addFrom(lowerBound(item.keyId), change);
}

void KeyOrderedTotals::remove(int record)
{
    if (!contains(record))
        return;
    const std::size_t slot = slotOf(record);
    const std::size_t first = lowerBound(m_keyOf[std::size_t(record)]);
    addFrom(first, -m_amountOf[std::size_t(record)]);
    m_ordered.erase(m_ordered.begin() + std::ptrdiff_t(slot));
    m_keyOf[std::size_t(record)] = Absent;
    m_amountOf[std::size_t(record)] = 0;
    m_totalOf[std::size_t(record)] = 0;
}
