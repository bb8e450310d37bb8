/*
 * Produces keys for new rows. An integer key column takes its maximum plus one, and other columns
 * ask NextKeyValue. A key refused as a duplicate is replaced by the next key of the same journal
 * day or of the same non-digit prefix. The file also rewrites a browse query so that it returns no
 * rows.
 */
#include "ledgers/listwindow/ListKeys.h"

#include "core/SchemaNames.h"
#include "core/KeyGeneration.h"
#include "platform/db/Database.h"
#include "platform/db/SchemaCatalog.h"

namespace {

const QString &JournalTable = schema::table::Journal;
// A journal key has ten digits, and its first six are the day.
constexpr int JournalKeyLength = 10;
constexpr int JournalDayLength = 6;

bool isIntegerKey(parvela::db::SchemaCatalog &catalog, const QString &table, const QString &keyField)
{
    const parvela::db::ColumnInfo *column = catalog.column(table, keyField);
    // A column that the catalog does not describe is treated as a non-integer key.
    return column && column->kind == parvela::db::FieldKind::Integer;
}

QString greatestPlusOne(parvela::db::Database &db, parvela::db::SchemaCatalog &catalog, const QString &table,
                        const QString &keyField)
{
    const QVariant next = db.scalar(QStringLiteral("SELECT MAX(%1) + 1 AS QVNEXT FROM %2")
                                        .arg(catalog.quotedColumn(table, keyField), catalog.quotedTable(table)));
    // MAX over an empty table is NULL, and NULL + 1 stays NULL, so the result is an empty string
    // and the caller falls back.
    return next.isNull() ? QString() : QString::number(next.toLongLong());
}

bool isJournalKey(const QString &table, const QString &key)
{
    if (table.compare(JournalTable, Qt::CaseInsensitive) != 0 || key.size() != JournalKeyLength)
        return false;
    for (const QChar c : key) {
        if (!c.isDigit())
            return false;
    }
    return true;
}

} // namespace

QString NewRecordKey(parvela::db::Database &db, parvela::db::SchemaCatalog &catalog, const QString &table,
                     const QString &keyField, const QString &initialKey)
{
    if (isIntegerKey(catalog, table, keyField)) {
        const QString next = greatestPlusOne(db, catalog, table, keyField);
        // For example, an initial key of "000001" comes back as "1".
        return next.isEmpty() ? QString::number(initialKey.toInt()) : next;
    }
    const QString next = NextKeyValue(table, keyField, QString(), db);
    return next.isEmpty() ? initialKey : next;
}

QString RegeneratedRecordKey(parvela::db::Database &db, parvela::db::SchemaCatalog &catalog, const QString &table,
                             const QString &keyField, const QString &refusedKey)
{
    QString next;
    if (isIntegerKey(catalog, table, keyField)) {
        next = greatestPlusOne(db, catalog, table, keyField);
    } else if (isJournalKey(table, refusedKey)) {
        // For example, a refused key of "2403150007" searches under "240315%", so the replacement
        // stays within that day.
        next = NextKeyValue(table, keyField, refusedKey.left(JournalDayLength) + QLatin1Char('%'), db);
    } else {
        QString prefix, number;
        SplitCode(refusedKey, prefix, number);
        // A key with no digits has no number to advance, so no replacement can be made.
        if (number.isEmpty())
            return {};
        next = NextKeyValue(table, keyField, prefix.isEmpty() ? QString() : prefix + QLatin1Char('%'), db);
    }
    // Getting the refused key back means no new key exists, which is reported as empty.
    return next == refusedKey ? QString() : next;
}

QString EmptyListSql(const QString &masterSql, const QString &table, const QString &keyField)
{
    QString sql = masterSql;
    const int orderBy = sql.indexOf(QLatin1String("ORDER BY "));
    if (orderBy >= 0)
        sql = sql.left(orderBy);
    sql += sql.contains(QLatin1String(" WHERE ")) ? QStringLiteral(" AND ") : QStringLiteral(" WHERE ");
    // In SQL, a comparison with = NULL is never true, so the query keeps its shape but matches no
    // row.
    return sql + table + QLatin1Char('.') + keyField + QStringLiteral(" = NULL ");
}
