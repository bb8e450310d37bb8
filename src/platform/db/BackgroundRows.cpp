/*
 * Turns a background statement's pieces into column names and rows of values for a caller that
 * pulls them. start resets the state and receives until the columns come. fetch hands out rows
 * from a queue of pieces, refilling it through receive. receive takes the current job's pieces
 * from the BackgroundQuery and throws a piece's ending error as DbError. A Wait that returns false
 * cancels the query and marks it given up.
 */
#include "platform/db/BackgroundRows.h"

namespace parvela::db {

namespace {

// A row's values as a query gives them; a one-digit flag column is a number here, 0 or 1, as
// SQLite gives it, so that reports and scripts see the same on both engines.
QVariantList rowValues(const ColumnStore &store, int row)
{
    QVariantList values;
    values.reserve(store.columnCount());
    for (int c = 0; c < store.columnCount(); ++c) {
        // A non-null flag goes out as its integer, so true reads 1; a null flag keeps the store's
        // null value.
        if (store.column(c).kind == FieldKind::Boolean && !store.isNull(row, c))
            values.append(QVariant(store.integer(row, c)));
        else
            values.append(store.value(row, c));
    }
    return values;
}

int pieceRowCount(const BackgroundPiece &piece)
{
    // A piece read as Columns holds a store and one read as ScriptValues holds plain value rows,
    // so the count comes from whichever is there.
    return piece.rows ? piece.rows->rowCount() : int(piece.values.size());
}

} // namespace

BackgroundRows::BackgroundRows(Database &foreground, std::function<void()> arrived)
    : m_query(foreground, std::move(arrived))
{
}

QStringList BackgroundRows::start(const QString &sql, const QVariantList &params, const Wait &wait,
                                  BackgroundReading reading)
{
    m_pieces.clear();
    m_nextRow = 0;
    m_columns.clear();
    m_columnsKnown = false;
    m_givenUp = false;
    m_finished = false;
    m_job = m_query.start(sql, params, reading);
    // Stops once a piece has brought columns or receive returns false; a given-up statement, or
    // one that ended without columns, leaves m_columns empty.
    while (!m_columnsKnown && receive(wait)) {
    }
    return m_columns;
}

std::vector<QVariantList> BackgroundRows::fetch(int maxRows, const Wait &wait)
{
    std::vector<QVariantList> rows;
    while (int(rows.size()) < maxRows) {
        // Rows already in hand go out rather than wait for more.
        if (m_pieces.empty() && (!rows.empty() || !receive(wait)))
            break;
        // receive also returns true for a piece with columns but no rows, which leaves the queue
        // empty, so it takes again.
        if (m_pieces.empty())
            continue;
        BackgroundPiece &piece = m_pieces.front();
        const int count = pieceRowCount(piece);
        while (m_nextRow < count && int(rows.size()) < maxRows) {
            if (piece.rows)
                rows.push_back(rowValues(*piece.rows, m_nextRow++));
            else
                rows.push_back(std::move(piece.values[std::size_t(m_nextRow++)]));
        }
        if (m_nextRow == count) {
            m_pieces.pop_front();
            m_nextRow = 0;
        }
    }
    return rows;
}

bool BackgroundRows::receive(const Wait &wait)
{
    for (;;) {
        if (m_finished)
            return false;
        bool got = false;
        // Without a wait, take blocks until a piece arrives; with one it returns at once and the
        // wait below runs when nothing came.
        for (BackgroundPiece &piece : m_query.take(m_job, !wait)) {
            if (piece.columns) {
                for (const StoreColumn &column : *piece.columns)
                    m_columns << column.name;
                m_columnsKnown = got = true;
            }
            if (piece.finished) {
                m_finished = true;
                if (!piece.error.isEmpty()) {
                    m_pieces.clear();
                    throw DbError(piece.errorKind, piece.error);
                }
            }
            if (pieceRowCount(piece) > 0) {
                m_pieces.push_back(std::move(piece));
                got = true;
            }
        }
        if (got)
            return true;
        if (wait && !m_finished && !wait()) {
            giveUp();
            return false;
        }
    }
}

void BackgroundRows::giveUp()
{
    cancel();
    m_givenUp = true;
}

void BackgroundRows::cancel()
{
    if (!m_finished)
        m_query.cancel();
    m_finished = true;
    m_pieces.clear();
}

} // namespace parvela::db
