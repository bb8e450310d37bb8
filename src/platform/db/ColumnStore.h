#pragma once

#include "platform/db/ChunkedArray.h"
#include "platform/db/FieldKind.h"
#include "platform/db/TextPool.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QVariant>
#include <bit>
#include <cstdint>
#include <memory>
#include <vector>

namespace parvela::db {

struct StoreColumn {
    QString name;
    FieldKind kind = FieldKind::Text;
    QString table;      // the table the column comes from, when known
    QString origin{};   // its name in that table, when known and other than its own
};

// Rows stored column by column: texts as numbers into a pool of distinct texts, numbers and
// dates unboxed (dates as seconds from the start of the Julian period), a null bit per cell.
// A column whose cells are all null, or all one value followed only by nulls, keeps no arrays
// until a cell differs (a field nobody filled, or filled alike, costs nothing a row).
// Rows are only ever appended; a row's number stays its own for the life of the store.
class ColumnStore {
public:
    void reset(const QList<StoreColumn> &columns);

    int columnCount() const { return int(m_columns.size()); }
    const StoreColumn &column(int c) const { return m_columns[std::size_t(c)].info; }
    int rowCount() const { return int(m_rows); }

    // Appending a row: addRow(), then one set* per column (a column left out is null).
    int addRow();
    void setNull(int row, int c);
    void setText(int row, int c, QByteArrayView utf8);
    void setInteger(int row, int c, qint64 value);
    void setDouble(int row, int c, double value);
    void setDateSeconds(int row, int c, qint64 seconds);
    // A date read from "YYYY-MM-DD[ HH:MM:SS]"; false, the cell left as it was, for another form.
    bool setDateText(int row, int c, QByteArrayView text);
    void setBlob(int row, int c, const QByteArray &value);
    // Any value, converted to the column's kind.
    void setValue(int row, int c, const QVariant &value);
    // Appends every row of another store whose columns stand in the same order; a value whose
    // kind differs from this store's column is converted. Each distinct text of the other store
    // is pooled here once.
    void appendRows(const ColumnStore &from);

    bool isNull(int row, int c) const;
    QVariant value(int row, int c) const;
    // Typed access without boxing, for sorting, sums and filters.
    double number(int row, int c) const;
    qint64 integer(int row, int c) const;
    uint32_t textId(int row, int c) const;
    const TextPool &pool(int c) const { return *m_columns[std::size_t(c)].pool; }

    // Bytes held by the store, counted from what it allocated.
    std::size_t memoryBytes() const;

    static qint64 dateSeconds(const QDateTime &value);
    static QDateTime dateFromSeconds(qint64 seconds);
    // Reads "YYYY-MM-DD[ HH:MM:SS]" quickly; false when the text has another form.
    static bool parseCanonicalDate(QByteArrayView text, qint64 &seconds);

private:
    // Where a column's values are kept.
    enum class Storage : uint8_t { Integers, Doubles, Texts, Blobs };
    // What writing a cell reads comes first, in one cache line.
    struct alignas(64) Column {
        std::unique_ptr<TextPool> pool;
        Storage storage = Storage::Texts;
        // Until spread, the column has no arrays: its first `leading` rows hold the value whose
        // bits in the column's storage are `leadingBits`, the rows after them are null.
        bool spread = false;
        std::size_t leading = 0;
        uint64_t leadingBits = 0;
        ChunkedArray<uint64_t> nulls;        // one bit per row, set = null
        ChunkedArray<qint64> integers;       // integer, large integer, boolean, date-time
        ChunkedArray<double> doubles;        // float, money
        ChunkedArray<uint32_t> texts;        // text, memo
        std::vector<QByteArray> blobs;
        StoreColumn info;
        // The date text read last and its seconds: rows often come in runs of one date.
        char lastDate[19] = {};
        qsizetype lastDateSize = 0;
        qint64 lastDateSeconds = 0;
    };
    static void clearNull(Column &column, int row)
    {
        column.nulls[std::size_t(row) >> 6] &= ~(uint64_t(1) << (row & 63));
    }
    static bool usesDoubles(FieldKind kind) { return kind == FieldKind::Float || kind == FieldKind::Money; }
    // Whether a value set on a column not spread keeps it so; when not, the column is spread.
    bool keepsLeadingRun(Column &column, int row, uint64_t bits);
    void spread(Column &column);
    // The column's cells of every row of the other store, into the rows from first on.
    void appendColumn(const ColumnStore &from, int c, int first);
    void appendTextColumn(const ColumnStore &from, int c, int first);
    // A text already in the column's pool, by its number.
    void setTextId(int row, int c, uint32_t id);
    void pushCell(Column &column, uint64_t bits);
    static void fillCells(Column &column, std::size_t count, uint64_t bits);

    std::vector<Column> m_columns;
    std::size_t m_rows = 0;
};

// Written for every cell of a load: kept inline.
inline bool ColumnStore::keepsLeadingRun(Column &column, int row, uint64_t bits)
{
    const std::size_t r = std::size_t(row);
    if (r < column.leading && bits == column.leadingBits)
        return true;
    if (r == column.leading && (r == 0 || bits == column.leadingBits)) {
        column.leadingBits = bits;
        ++column.leading;
        return true;
    }
    spread(column);
    return false;
}

inline void ColumnStore::setText(int row, int c, QByteArrayView utf8)
{
    setTextId(row, c, m_columns[std::size_t(c)].pool->intern(utf8));
}

inline void ColumnStore::setTextId(int row, int c, uint32_t id)
{
    Column &column = m_columns[std::size_t(c)];
    if (column.spread || !keepsLeadingRun(column, row, id)) {
        column.texts[std::size_t(row)] = id;
        clearNull(column, row);
    }
}

inline void ColumnStore::setInteger(int row, int c, qint64 value)
{
    Column &column = m_columns[std::size_t(c)];
    if (column.spread || !keepsLeadingRun(column, row, uint64_t(value))) {
        column.integers[std::size_t(row)] = value;
        clearNull(column, row);
    }
}

inline void ColumnStore::setDouble(int row, int c, double value)
{
    Column &column = m_columns[std::size_t(c)];
    if (column.spread || !keepsLeadingRun(column, row, std::bit_cast<uint64_t>(value))) {
        column.doubles[std::size_t(row)] = value;
        clearNull(column, row);
    }
}

// Read for every row by sorts, sums and filters: kept inline.
inline bool ColumnStore::isNull(int row, int c) const
{
    const Column &column = m_columns[std::size_t(c)];
    if (!column.spread)
        return std::size_t(row) >= column.leading;
    return (column.nulls[std::size_t(row) >> 6] >> (row & 63)) & 1;
}

inline double ColumnStore::number(int row, int c) const
{
    const Column &column = m_columns[std::size_t(c)];
    if (usesDoubles(column.info.kind))
        return column.spread ? column.doubles[std::size_t(row)] : std::bit_cast<double>(column.leadingBits);
    return double(integer(row, c));
}

inline qint64 ColumnStore::integer(int row, int c) const
{
    const Column &column = m_columns[std::size_t(c)];
    return column.spread ? column.integers[std::size_t(row)] : qint64(column.leadingBits);
}

inline uint32_t ColumnStore::textId(int row, int c) const
{
    const Column &column = m_columns[std::size_t(c)];
    return column.spread ? column.texts[std::size_t(row)] : uint32_t(column.leadingBits);
}

} // namespace parvela::db
