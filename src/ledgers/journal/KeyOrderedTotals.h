#pragma once

#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

namespace parvela::db {
class TextPool;
}

// Running totals in the order of a text key: the total of a record is the sum of the amounts of
// every record held whose key is less than or equal to its own (ordinal, in UTF-16 code units, as
// QString compares), so records with equal keys share one total. Amounts are held exactly as whole
// millionths, so no rounding error builds up however often they change.
//
// Reading a total costs O(1). Building sorts once (no sort at all when the records come in key order
// or its reverse, as the journal loads them); inserting, changing or removing one record costs a
// binary search and one pass over the totals of the later keys, with no sort.
class KeyOrderedTotals {
public:
    __extension__ typedef __int128 Micros;   // millionths of a money unit
    static constexpr uint32_t NullKey = 0xffffffffu; // a null key, read as the empty text

    struct Item {
        int record;
        uint32_t keyId;   // in the pool, or NullKey
        Micros amount;
    };

    // Far beyond any money amount, and far within what millionths can hold.
    static constexpr double MaxAmount = 1e24;
    // The amount as whole millionths; a NaN, an infinity or an amount beyond MaxAmount adds nothing.
    static Micros toMicros(double amount);

    // Holds exactly these records, each one's key and amount given by itemOf (keys read from the
    // pool, which must outlive the totals or the next build); the records may come in any order.
    void build(const parvela::db::TextPool &pool, const std::vector<int> &records,
               const std::function<Item(int record)> &itemOf);
    // The same in steps, as the records arrive: start, append each record once, finish. Until
    // finished nothing is held (contains is true of the records appended, totals are 0).
    void startBuild(const parvela::db::TextPool &pool);
    void append(const Item &item);
    void finishBuild();
    bool isBuilding() const { return m_building; }
    void clear();

    bool contains(int record) const;
    // The running total of a record held (0 for one that is not).
    Micros total(int record) const;

    // The lowest and the highest running total held (0 and 0 when none is); one pass over them.
    std::pair<Micros, Micros> range() const;

    void insert(const Item &item);
    // A record held takes a new key or amount (a record not held is inserted).
    void update(const Item &item);
    void remove(int record);

    int size() const { return int(m_ordered.size()); }

private:
    struct Slot {
        uint32_t keyId;
        int record;
    };
    static constexpr uint32_t Absent = 0xfffffffeu;

    int compareKeys(uint32_t a, uint32_t b) const;
    void sortOrdered();
    std::size_t lowerBound(uint32_t keyId) const;
    std::size_t upperBound(uint32_t keyId) const;
    std::size_t slotOf(int record) const;
    void addFrom(std::size_t first, Micros amount);
    void reserveRecord(int record);

    const parvela::db::TextPool *m_pool = nullptr;
    bool m_building = false;
    bool m_ascending = true, m_descending = true, m_equalKeys = false;   // of the records appended
    std::vector<Slot> m_ordered;        // by key
    std::vector<uint32_t> m_keyOf;      // by record: the key held, or Absent
    std::vector<Micros> m_amountOf;     // by record
    std::vector<Micros> m_totalOf;      // by record
};
