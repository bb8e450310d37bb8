/*
 * Fills and reads the column store declared alongside. reset picks each column's storage from its
 * field kind. addRow extends only the columns already spread. The setters either lengthen a
 * column's leading run or spread the column into real arrays of null bits and cells, and the
 * readers make the same spread test, so a column never spread answers from its leading value and
 * run length. Dates are kept as the Julian day times 86400 plus the second of the day, parsed
 * quickly from a canonical text with a one-entry cache per column. Whole stores are appended by
 * adding every row first, then copying each column in row order, re-pooling texts.
 */
#include "platform/db/ColumnStore.h"

#include "platform/db/SqlDates.h"

#include <algorithm>
#include <cstring>

namespace parvela::db {

namespace {

// Kinds kept as 64-bit integers; date-times are among them, as the seconds dateSeconds gives.
bool usesIntegers(FieldKind kind)
{
    return kind == FieldKind::Integer || kind == FieldKind::LargeInt || kind == FieldKind::Boolean
           || kind == FieldKind::DateTime;
}

// Whether a value of one kind means the same stored as the other: integers, large integers and
// booleans; texts and memos; the same kind.
bool storesAlike(FieldKind a, FieldKind b)
{
    // Date-times are left out of this set, so a date-time column stores alike only with another
    // date-time column, through the a == b test.
    const auto integral = [](FieldKind kind) {
        return kind == FieldKind::Integer || kind == FieldKind::LargeInt || kind == FieldKind::Boolean;
    };
    return a == b || (integral(a) && integral(b)) || (isTextKind(a) && isTextKind(b));
}

constexpr qint64 SecondsPerDay = 86400;

} // namespace

void ColumnStore::reset(const QList<StoreColumn> &columns)
{
    m_columns.clear();
    m_columns.resize(std::size_t(columns.size()));
    for (int c = 0; c < columns.size(); ++c) {
        Column &column = m_columns[std::size_t(c)];
        const FieldKind kind = columns[c].kind;
        column.info = columns[c];
        // A kind that fails the first three tests goes to blobs.
        column.storage = usesIntegers(kind) ? Storage::Integers
                         : usesDoubles(kind) ? Storage::Doubles
                         : isTextKind(kind)  ? Storage::Texts
                                             : Storage::Blobs;
        // Only text columns get a pool, so pool(c), setText and textId apply to text columns
        // alone.
        if (column.storage == Storage::Texts)
            column.pool = std::make_unique<TextPool>();
        // Blob columns start spread because setBlob writes into the blobs vector directly, with no
        // leading-run path, so every row needs its slot from addRow on.
        column.spread = column.storage == Storage::Blobs;
    }
    m_rows = 0;
}

// Appends one cell to the column's array, the bits read as that array's type; a blob cell gets an
// empty byte array.
inline void ColumnStore::pushCell(Column &column, uint64_t bits)
{
    switch (column.storage) {
    case Storage::Integers:
        column.integers.push_back(qint64(bits));
        break;
    case Storage::Doubles:
        column.doubles.push_back(std::bit_cast<double>(bits));
        break;
    case Storage::Texts:
        column.texts.push_back(uint32_t(bits));
        break;
    case Storage::Blobs:
        column.blobs.emplace_back();
        break;
    }
}

int ColumnStore::addRow()
{
    // Columns not yet spread need nothing here: a row past their leading run already reads as
    // null.
    const std::size_t row = m_rows++;
    for (Column &column : m_columns) {
        if (!column.spread)
            continue;
        // A fresh word of null bits, all set, starts at rows 0, 64, 128 and so on; the cell itself
        // holds zero until a setter writes it.
        if ((row & 63) == 0)
            column.nulls.push_back(~uint64_t(0));
        pushCell(column, 0);
    }
    return int(row);
}

void ColumnStore::spread(Column &column)
{
    // Marked spread first, so the setters and readers use the arrays from now on.
    column.spread = true;
    const std::size_t leading = column.leading;
    for (std::size_t first = 0; first < m_rows; first += 64) {
        // One word per 64 rows. With leading 70 and 130 rows, word 0 is 0 (every row set), word 1
        // is ~0 << 6 (rows 64 to 69 set, the rest null) and word 2 is all null.
        const uint64_t nulls = first + 64 <= leading ? 0 : first < leading ? ~uint64_t(0) << (leading - first) : ~uint64_t(0);
        column.nulls.push_back(nulls);
    }
    // The run's value fills rows 0 to leading-1 and zeros fill the rest, so each array ends m_rows
    // long, the length addRow then keeps extending.
    fillCells(column, leading, column.leadingBits);
    fillCells(column, m_rows - leading, 0);
}

// Appends count cells holding the bits as the storage's type; blobs get count empty arrays.
void ColumnStore::fillCells(Column &column, std::size_t count, uint64_t bits)
{
    switch (column.storage) {
    case Storage::Integers:
        column.integers.appendFilled(count, qint64(bits));
        break;
    case Storage::Doubles:
        column.doubles.appendFilled(count, std::bit_cast<double>(bits));
        break;
    case Storage::Texts:
        column.texts.appendFilled(count, uint32_t(bits));
        break;
    case Storage::Blobs:
        column.blobs.resize(column.blobs.size() + count);
        break;
    }
}

void ColumnStore::setNull(int row, int c)
{
    Column &column = m_columns[std::size_t(c)];
    // On a column not spread, a row at or past the run is already null, so nothing changes. A row
    // inside the run must be spread out before its own bit can be set.
    if (!column.spread) {
        if (std::size_t(row) >= column.leading)
            return;
        spread(column);
    }
    // Bit row & 63 of word row / 64; for example, row 70 sets bit 6 of word 1.
    column.nulls[std::size_t(row) >> 6] |= uint64_t(1) << (row & 63);
}

void ColumnStore::setDateSeconds(int row, int c, qint64 seconds)
{
    setInteger(row, c, seconds);
}

bool ColumnStore::setDateText(int row, int c, QByteArrayView text)
{
    Column &column = m_columns[std::size_t(c)];
    const qsizetype size = text.size();
    // The text is parsed only when it differs from the last one parsed for this column. An empty
    // text always goes to the parser, which refuses it, so a zero lastDateSize never counts as a
    // match.
    if (size == 0 || size != column.lastDateSize || !textpool_detail::sameBytes(column.lastDate, text.data(), size)) {
        qint64 seconds = 0;
        if (!parseCanonicalDate(text, seconds))
            return false;
        // Only a text that parsed is cached, and parsing accepts 10 or 19 bytes only, so it fits
        // the 19 chars of lastDate.
        std::memcpy(column.lastDate, text.data(), std::size_t(size));
        column.lastDateSize = size;
        column.lastDateSeconds = seconds;
    }
    // A failed parse returned above with the cell untouched; here the cached seconds are set like
    // any integer.
    setInteger(row, c, column.lastDateSeconds);
    return true;
}

void ColumnStore::setBlob(int row, int c, const QByteArray &value)
{
    Column &column = m_columns[std::size_t(c)];
    // The slot exists because blob columns are spread from reset and addRow gave this row one.
    column.blobs[std::size_t(row)] = value;
    clearNull(column, row);
}

void ColumnStore::setValue(int row, int c, const QVariant &value)
{
    const FieldKind kind = m_columns[std::size_t(c)].info.kind;
    // The value is converted to the column's kind first; a value that converts to null makes the
    // cell null.
    const QVariant typed = toFieldValue(kind, value);
    if (typed.isNull()) {
        setNull(row, c);
        return;
    }
    switch (kind) {
    case FieldKind::Text:
    case FieldKind::Memo:
        setText(row, c, typed.toString().toUtf8());
        break;
    case FieldKind::DateTime:
        setDateSeconds(row, c, dateSeconds(typed.toDateTime()));
        break;
    case FieldKind::Boolean:
        setInteger(row, c, typed.toBool() ? 1 : 0);
        break;
    case FieldKind::Integer:
    case FieldKind::LargeInt:
        setInteger(row, c, typed.toLongLong());
        break;
    case FieldKind::Float:
    case FieldKind::Money:
        setDouble(row, c, typed.toDouble());
        break;
    case FieldKind::Blob:
        setBlob(row, c, typed.toByteArray());
        break;
    }
}

QVariant ColumnStore::value(int row, int c) const
{
    const Column &column = m_columns[std::size_t(c)];
    const FieldKind kind = column.info.kind;
    // A null cell returns a null QVariant of the column's type, not an invalid one.
    if (isNull(row, c))
        return QVariant(fieldMetaType(kind));
    switch (kind) {
    case FieldKind::Text:
    case FieldKind::Memo:
        return column.pool->text(textId(row, c));
    case FieldKind::DateTime:
        return dateFromSeconds(integer(row, c));
    case FieldKind::Boolean:
        return integer(row, c) != 0;
    case FieldKind::Integer:
    case FieldKind::LargeInt:
        return integer(row, c);
    case FieldKind::Float:
    case FieldKind::Money:
        return number(row, c);
    case FieldKind::Blob:
        return column.blobs[std::size_t(row)];
    }
    return {};
}

std::size_t ColumnStore::memoryBytes() const
{
    std::size_t total = 0;
    for (const Column &column : m_columns) {
        // Counts the capacity, not the size, of every array, plus the pool and each blob's own
        // buffer, so the figure is what was allocated.
        total += column.nulls.bytes() + column.integers.bytes() + column.doubles.bytes() + column.texts.bytes();
        if (column.pool)
            total += column.pool->memoryBytes();
        total += column.blobs.capacity() * sizeof(QByteArray);
        for (const QByteArray &blob : column.blobs)
            total += std::size_t(blob.capacity());
    }
    return total;
}

qint64 ColumnStore::dateSeconds(const QDateTime &value)
{
    // The Julian day times 86400 plus the whole seconds of the day; milliseconds are dropped, so
    // dateFromSeconds gives the time back to the second.
    return value.date().toJulianDay() * SecondsPerDay + value.time().msecsSinceStartOfDay() / 1000;
}

QDateTime ColumnStore::dateFromSeconds(qint64 seconds)
{
    // Splits the value back into day and second of the day: d*86400 + 3723 gives day d at
    // 01:02:03.
    const qint64 day = seconds / SecondsPerDay;
    return QDateTime(QDate::fromJulianDay(day), QTime::fromMSecsSinceStartOfDay(int(seconds % SecondsPerDay) * 1000));
}

bool ColumnStore::parseCanonicalDate(QByteArrayView text, qint64 &seconds)
{
    const char *p = text.data();
    const auto digits = [p](int at, int count) {
        int n = 0;
        for (int i = at; i < at + count; ++i) {
            if (p[i] < '0' || p[i] > '9')
                return -1;
            n = n * 10 + (p[i] - '0');
        }
        return n;
    };
    const qsizetype size = text.size();
    // The length is checked before any index is read, so p[4], p[7] and the digits up to index 18
    // stay inside the text.
    if ((size != 10 && size != 19) || p[4] != '-' || p[7] != '-')
        return false;
    // digits gives -1 for any non-digit, which the range test below refuses.
    const int y = digits(0, 4), m = digits(5, 2), d = digits(8, 2);
    int hh = 0, mm = 0, ss = 0;
    if (size == 19) {
        if (p[10] != ' ' || p[13] != ':' || p[16] != ':')
            return false;
        hh = digits(11, 2);
        mm = digits(14, 2);
        ss = digits(17, 2);
    }
    if (y < 0 || m < 0 || d < 0 || hh < 0 || mm < 0 || ss < 0 || hh > 23 || mm > 59 || ss > 59)
        return false;
    // QDate refuses a month or a day out of range, such as day 31 of a 30-day month.
    const QDate date(y, m, d);
    if (!date.isValid())
        return false;
    // Same scale as dateSeconds: a time of 01:02:03 adds 3723 to the day's seconds.
    seconds = date.toJulianDay() * SecondsPerDay + hh * 3600 + mm * 60 + ss;
    return true;
}

// The other store's texts are numbered in its own pool: each number is looked up in this pool the
// first time it comes, and its cells take the number found then.
void ColumnStore::appendTextColumn(const ColumnStore &from, int c, int first)
{
    const TextPool &fromPool = from.pool(c);
    TextPool &pool = *m_columns[std::size_t(c)].pool;
    // Indexed by the other pool's numbers, so each distinct text is interned here at most once,
    // however many rows hold it.
    std::vector<uint32_t> ids(fromPool.count(), TextPool::NotFound);
    for (int source = 0; source < from.rowCount(); ++source) {
        // Null cells are skipped, since addRow already left them null.
        if (from.isNull(source, c))
            continue;
        const uint32_t fromId = from.textId(source, c);
        uint32_t &id = ids[fromId];
        if (id == TextPool::NotFound)
            id = pool.intern(fromPool.bytes(fromId));
        setTextId(first + source, c, id);
    }
}

// The rows are added first and then filled column by column, each column's cells in row order.
void ColumnStore::appendRows(const ColumnStore &from)
{
    // Adding every row before any cell means the set* calls only touch rows that already exist in
    // the spread columns' arrays.
    const int first = rowCount();
    for (int n = 0; n < from.rowCount(); ++n)
        addRow();
    // Columns are paired by position. Columns beyond the shorter store get nothing, so extra
    // columns here stay null in the new rows.
    const int columns = std::min(columnCount(), from.columnCount());
    for (int c = 0; c < columns; ++c)
        appendColumn(from, c, first);
}

void ColumnStore::appendColumn(const ColumnStore &from, int c, int first)
{
    const FieldKind kind = from.column(c).kind;
    const bool alike = storesAlike(kind, column(c).kind);
    // Alike texts go through the pool remapping rather than being copied as numbers, because the
    // numbers belong to the other pool.
    if (alike && isTextKind(kind)) {
        appendTextColumn(from, c, first);
        return;
    }
    for (int source = 0; source < from.rowCount(); ++source) {
        if (from.isNull(source, c))
            continue;
        const int row = first + source;
        // Kinds that differ go through QVariant conversion. Alike integer kinds, date-times
        // included, copy the 64-bit value; alike doubles copy the double; blobs take the boxed
        // path.
        if (!alike)
            setValue(row, c, from.value(source, c));
        else if (usesIntegers(kind))
            setInteger(row, c, from.integer(source, c));
        else if (usesDoubles(kind))
            setDouble(row, c, from.number(source, c));
        else
            setValue(row, c, from.value(source, c));
    }
}

} // namespace parvela::db
