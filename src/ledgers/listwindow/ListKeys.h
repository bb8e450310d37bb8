#pragma once

#include <QString>

namespace parvela::db {
class Database;
class SchemaCatalog;
} // namespace parvela::db

// Keys of new rows of a list's table.

// The key of a new row: a 32-bit integer key is the greatest plus one; any other key is the next
// value over the whole column (NextKeyValue). An empty table, or no next value, gives the initial
// key (an integer key as its number written back).
QString NewRecordKey(parvela::db::Database &db, parvela::db::SchemaCatalog &catalog, const QString &table,
                     const QString &keyField, const QString &initialKey);

// The key that replaces a generated key the database refused as a duplicate: an integer key is
// taken again as the greatest plus one; a journal key (ten digits: the day YYMMDD and the day's
// sequence) is the next of its own day; any other key is the next value under its non-digit prefix
// (the whole column when it has none). Empty when no other key can be made (a key without digits).
QString RegeneratedRecordKey(parvela::db::Database &db, parvela::db::SchemaCatalog &catalog, const QString &table,
                             const QString &keyField, const QString &refusedKey);

// The browse SQL that opens a list with no row: any ORDER BY tail dropped, and a condition on the
// key that no row meets.
QString EmptyListSql(const QString &masterSql, const QString &table, const QString &keyField);
