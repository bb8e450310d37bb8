#include "platform/db/SqliteFirstStatement.h"

#include <sqlite3.h>

namespace parvela::db {

namespace {

// Prepares the statement that starts at `from` (UTF-16 units into the text) and finalizes it at
// once. Returns SQLite's code; `end` is where SQLite stopped reading, `found` whether the piece
// held a statement (an empty statement or a comment holds none).
int prepareAt(sqlite3 *handle, const QString &text, qsizetype from, qsizetype &end, bool &found)
{
    const QChar *start = text.constData();
    const void *tail = nullptr;
    sqlite3_stmt *statement = nullptr;
    const int bytes = int((text.size() - from) * qsizetype(sizeof(QChar)));
    const int rc = sqlite3_prepare16_v2(handle, start + from, bytes, &statement, &tail);
    found = statement != nullptr;
    sqlite3_finalize(statement);
    end = tail ? static_cast<const QChar *>(tail) - start : text.size();
    return rc;
}

} // namespace

FirstStatement sqliteFirstStatement(sqlite3 *handle, const QString &statements)
{
    // SQLite ends a statement only at a ";".
    if (!statements.contains(QLatin1Char(';')))
        return {statements, false};
    qsizetype firstStart = -1;
    qsizetype firstEnd = 0;
    qsizetype at = 0;
    while (at < statements.size()) {
        qsizetype end = at;
        bool found = false;
        const int rc = prepareAt(handle, statements, at, end, found);
        if (rc != SQLITE_OK || found) {
            if (firstStart >= 0)
                return {statements.mid(firstStart, firstEnd - firstStart), true};
            if (rc != SQLITE_OK)
                return {statements, false};
            firstStart = at;
            firstEnd = end;
        }
        if (end <= at)
            break;  // SQLite read nothing more
        at = end;
    }
    if (firstStart < 0)
        return {statements, false};
    return {statements.mid(firstStart, firstEnd - firstStart), false};
}

} // namespace parvela::db
