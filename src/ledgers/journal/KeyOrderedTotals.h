#pragma once

#include "platform/db/ChunkedArray.h"

#include <QByteArrayView>
#include <cstdint>
#include <optional>
#include <span>
#include <utility>
#include <vector>

namespace parvela::db {
class TextPool;
}

// Running totals in the order of a text key: the total of a record is the sum of the amounts of
// every record counted whose key is less than or equal to its own (ordinal, in UTF-16 code units, as
// QString compares), so records with equal keys share one total. Amounts are added exactly as whole
// millionths, so no rounding error builds up however often they change. A record may be held for
// its place in the key order only, its amount not counted (a row the view filters out): the key
// order then serves to count another set of the records held without sorting again.
//
// Reading a total costs O(1). Building sorts once (no sort at all when the records come in key order
// or its reverse, as the journal loads them; in reverse order not even a pass over the totals at the
// end); counting anew over the key order held is one pass; inserting, changing or removing one
// record costs a binary search and one pass over the totals of the later keys, with no sort.
class KeyOrderedTotals {
public:
    __extension__ typedef __int128 Micros;   // millionths of a money unit
    static constexpr uint32_t NullKey = 0xffffffffu; // a null key, read as the empty text

    struct Item {
        int record;
        uint32_t keyId;   // in the pool, or NullKey
        double amount;    // as the record holds it (0 for none)
        bool counted = true;   // false: held for its place in the key order only
    };

    // Building, as the records arrive: start, append each record once (in any order), finish. Keys
    // are read from the pool, which must outlive the totals or the next build. Until finished
    // nothing is held (contains is true of the records appended, totals are 0). Room for records
    // below the number given is made at the start.
    void startBuild(const parvela::db::TextPool &pool, int records = 0);
    void append(const Item &item);
    void finishBuild();
    bool isBuilding() const { return m_building; }
    void clear();

    // Makes every total anew over the key order held, counting the amounts of exactly these records
    // (each one once). False when one of them is not held: everything is then cleared.
    bool recount(std::span<const int> counted);
    // The same, every record held counted.
    void recountAll();

    // Whether the record is held and counted.
    bool contains(int record) const { return holds(record) && m_countedOf[std::size_t(record)]; }
    // The running total of a record counted (0 for one that is not).
    Micros total(int record) const;

    // The lowest and the highest running total held (0 and 0 when none is); known after a build and
    // after an insert that changes no other total (the newest key), else one pass over them.
    std::pair<Micros, Micros> range() const;

    void insert(const Item &item);
    // A record held takes a new key, amount or counting (a record not held is inserted).
    void update(const Item &item);
    void remove(int record);

    // The records counted, and those held.
    int size() const { return m_countedCount; }
    int heldCount() const { return int(m_ordered.size()); }

private:
    static constexpr uint32_t Absent = 0xfffffffeu;
    // Far beyond any money amount, and far within what millionths can hold.
    static constexpr double MaxAmount = 1e24;
    // The amount as whole millionths; a NaN, an infinity or an amount beyond MaxAmount adds nothing.
    static Micros toMicros(double amount);

    bool holds(int record) const
    {
        return record >= 0 && std::size_t(record) < m_keyOf.size() && m_keyOf[std::size_t(record)] != Absent;
    }
    // What the record adds to the totals of its key and the later ones.
    Micros countedAmount(int record) const;
    // The total of a record held, counted or not.
    Micros heldTotal(int record) const { return m_base + m_sign * m_keptOf[std::size_t(record)]; }
    int compareKeys(uint32_t a, uint32_t b) const;
    QByteArrayView keyBytes(uint32_t keyId) const;
    void sortOrdered();
    void makeTotals(bool equalKeys);
    void makeTotalsOfDistinctKeys();
    template <typename Sum>
    bool sumDistinctKeys();
    std::size_t lowerBound(uint32_t keyId) const;
    std::size_t upperBound(uint32_t keyId) const;
    std::size_t slotOf(int record) const;
    void addFrom(std::size_t first, Micros amount);
    void takeIntoRange(Micros total, bool othersUnchanged);
    void reserveRecord(int record);
    // What is kept for a record is its total read from the base: total = m_base + m_sign * kept.
    // A build that comes in reverse key order (the journal's) keeps the total of the later keys,
    // so it needs no second pass over the records.
    Micros kept(Micros total) const { return m_sign * (total - m_base); }

    const parvela::db::TextPool *m_pool = nullptr;
    bool m_building = false;
    bool m_ascending = true, m_descending = true;   // of the records appended
    bool m_equalKeys = false;            // some records held may share a key
    Micros m_running = 0;                // of the records appended
    Micros m_lowestKept = 0, m_highestKept = 0;   // of the records appended and counted
    QByteArrayView m_lastKey;            // of the record appended last
    std::vector<int> m_ordered;          // records by key
    // By record. They grow by fixed blocks as records arrive, so a large load never copies what
    // they hold already; but for the key, every record's value is written before it is read.
    template <typename T>
    using ByRecord = parvela::db::ChunkedArray<T>;
    ByRecord<uint32_t> m_keyOf;       // the key held, or Absent
    ByRecord<double> m_amountOf;
    ByRecord<char> m_countedOf;
    ByRecord<Micros> m_keptOf;        // see kept()
    int m_countedCount = 0;
    Micros m_base = 0;
    int m_sign = 1;
    mutable std::optional<std::pair<Micros, Micros>> m_range;   // of the totals, while known
};
