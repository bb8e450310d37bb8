/*
 * Reads every row of one SQL statement straight through the SQLite C API, as a baseline.
 * readEveryRow prepares the statement on each call, steps it to the end, fetches each column by
 * its stored type, and counts rows and approximate bytes. The connection is either opened
 * read-only by the object and closed with it, or lent by the caller and left open.
 */
#include "support/BareStatement.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

namespace parvela::bench {

BareStatement::BareStatement(const QString &file, const QString &sql) : m_ownsHandle(true), m_sql(sql.toUtf8())
{
    sqlite3_open_v2(file.toUtf8().constData(), &m_handle, SQLITE_OPEN_READONLY, nullptr);
}

BareStatement::BareStatement(sqlite3 *handle, const QString &sql) : m_handle(handle), m_sql(sql.toUtf8()) {}

BareStatement::~BareStatement()
{
    if (m_ownsHandle)
        sqlite3_close(m_handle);
}

RowsRead BareStatement::readEveryRow()
{
    RowsRead read;
    sqlite3_stmt *statement = nullptr;
    // Preparing inside each reading puts the prepare cost into every timed pass.
    sqlite3_prepare_v2(m_handle, m_sql.constData(), -1, &statement, nullptr);
    const int columns = sqlite3_column_count(statement);
    while (sqlite3_step(statement) == SQLITE_ROW) {
        ++read.rows;
        for (int c = 0; c < columns; ++c) {
            switch (sqlite3_column_type(statement, c)) {
            case SQLITE_INTEGER:
                benchmark::DoNotOptimize(sqlite3_column_int64(statement, c));
                read.bytes += 8;
                break;
            case SQLITE_FLOAT:
                benchmark::DoNotOptimize(sqlite3_column_double(statement, c));
                read.bytes += 8;
                break;
            case SQLITE_TEXT:
                benchmark::DoNotOptimize(sqlite3_column_text(statement, c));
                read.bytes += sqlite3_column_bytes(statement, c);
                break;
            case SQLITE_BLOB:
                benchmark::DoNotOptimize(sqlite3_column_blob(statement, c));
                read.bytes += sqlite3_column_bytes(statement, c);
                break;
            // NULL columns are stepped over and add no bytes.
            default:
                break;
            }
        }
    }
    sqlite3_finalize(statement);
    return read;
}

} // namespace parvela::bench
