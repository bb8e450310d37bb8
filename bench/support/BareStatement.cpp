#include "support/BareStatement.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

namespace parvela::bench {

BareStatement::BareStatement(const QString &file, const QString &sql) : m_sql(sql.toUtf8())
{
    sqlite3_open_v2(file.toUtf8().constData(), &m_handle, SQLITE_OPEN_READONLY, nullptr);
}

BareStatement::~BareStatement()
{
    sqlite3_close(m_handle);
}

qint64 BareStatement::readEveryRow()
{
    qint64 rows = 0;
    sqlite3_stmt *statement = nullptr;
    sqlite3_prepare_v2(m_handle, m_sql.constData(), -1, &statement, nullptr);
    const int columns = sqlite3_column_count(statement);
    while (sqlite3_step(statement) == SQLITE_ROW) {
        ++rows;
        for (int c = 0; c < columns; ++c) {
            switch (sqlite3_column_type(statement, c)) {
            case SQLITE_INTEGER:
                benchmark::DoNotOptimize(sqlite3_column_int64(statement, c));
                break;
            case SQLITE_FLOAT:
                benchmark::DoNotOptimize(sqlite3_column_double(statement, c));
                break;
            case SQLITE_TEXT:
                benchmark::DoNotOptimize(sqlite3_column_text(statement, c));
                benchmark::DoNotOptimize(sqlite3_column_bytes(statement, c));
                break;
            default:
                break;
            }
        }
    }
    sqlite3_finalize(statement);
    return rows;
}

} // namespace parvela::bench
