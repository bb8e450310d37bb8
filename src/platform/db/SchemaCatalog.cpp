#include "platform/db/SchemaCatalog.h"

#include "platform/db/Database.h"
#include "platform/text/Translate.h"

namespace parvela::db {

namespace {

// A function-static empty list lets columns() return a reference for an unknown table without
// caching anything.
const QList<ColumnInfo> &noColumns()
{
    static const QList<ColumnInfo> empty;
    return empty;
}

// A column is required only when it is NOT NULL, has no default and is not filled by the database:
// NOT NULL DEFAULT 0 is not required, nor is an auto-increment or generated column.
ColumnInfo describe(const QString &name, const QString &declared, bool notNull, bool hasDefault, bool primaryKey,
                    bool generated)
{
    ColumnInfo column;
    column.name = name;
    column.declaredType = declared;
    const DeclaredType type = declaredTypeKind(declared);
    column.kind = type.kind;
    column.size = type.size;
    column.primaryKey = primaryKey;
    column.autoIncrement = type.autoIncrement || generated;
    column.required = notNull && !hasDefault && !column.autoIncrement;
    return column;
}

} // namespace

// Maps an upper-cased name to the stored spelling; an unknown table gives an empty string, which
// hasTable() and the other lookups rely on.
QString SchemaCatalog::tableName(const QString &table)
{
    if (!m_namesRead) {
        for (const QString &name : m_database.tables())
            m_names.insert(name.toUpper(), name);
        m_namesRead = true;
    }
    return m_names.value(table.toUpper());
}

bool SchemaCatalog::hasTable(const QString &table)
{
    return !tableName(table).isEmpty();
}

// An unknown table is not cached, but the name list is read only once, so a table created
// afterwards is found only after refresh().
const QList<ColumnInfo> &SchemaCatalog::columns(const QString &table)
{
    const QString key = table.toUpper();
    auto it = m_tables.find(key);
    if (it == m_tables.end()) {
        const QString name = tableName(table);
        if (name.isEmpty())
            return noColumns();
        it = m_tables.insert(key, readColumns(name));
    }
    return *it;
}

// The returned pointer refers into the cached list for the table, or is null when either table or
// column is unknown.
const ColumnInfo *SchemaCatalog::column(const QString &table, const QString &name)
{
    for (const ColumnInfo &column : columns(table)) {
        if (column.name.compare(name, Qt::CaseInsensitive) == 0)
            return &column;
    }
    return nullptr;
}

// Key columns come in the order the columns were read; an unknown table gives an empty list.
QStringList SchemaCatalog::primaryKey(const QString &table)
{
    QStringList names;
    for (const ColumnInfo &column : columns(table)) {
        if (column.primaryKey)
            names.append(column.name);
    }
    return names;
}

QString SchemaCatalog::quotedTable(const QString &table)
{
    const QString name = tableName(table);
    if (name.isEmpty())
        throw DbError(DbErrorKind::NotFound, text::translate(QStringLiteral("No existe la tabla «%1».")).arg(table));
    return m_database.dialect().quoteIdentifier(name);
}

QString SchemaCatalog::quotedColumn(const QString &table, const QString &name)
{
    const ColumnInfo *info = column(table, name);
    if (!info)
        throw DbError(DbErrorKind::NotFound,
                      text::translate(QStringLiteral("No existe la columna «%1» en la tabla «%2».")).arg(name, table));
    return m_database.dialect().quoteIdentifier(info->name);
}

// Even refreshing a single table clears the whole name map, so every name is read again on the
// next lookup.
void SchemaCatalog::refresh(const QString &table)
{
    if (table.isEmpty()) {
        m_tables.clear();
        m_names.clear();
        m_namesRead = false;
    } else {
        m_tables.remove(table.toUpper());
        m_names.clear();
        m_namesRead = false;
    }
}

QList<ColumnInfo> SchemaCatalog::readColumns(const QString &table) const
{
    return m_database.dialect().isMariaDb() ? readMariaDbColumns(table) : readSqliteColumns(table);
}

QList<ColumnInfo> SchemaCatalog::readSqliteColumns(const QString &table) const
{
    // table_xinfo also names generated columns (hidden 2 or 3).
    QSqlQuery query = m_database.run(QStringLiteral("SELECT name, type, \"notnull\", dflt_value, pk, hidden "
                                                    "FROM pragma_table_xinfo(?)"),
                                     {table});
    QList<ColumnInfo> result;
    int keyColumns = 0;
    while (query.next()) {
        const int hidden = query.value(5).toInt();
        // Columns with hidden 1 are skipped; generated ones (2 or 3) are kept and marked as filled
        // by the database.
        if (hidden == 1)
            continue;
        const bool pk = query.value(4).toInt() > 0;
        keyColumns += pk ? 1 : 0;
        result.append(describe(query.value(0).toString(), query.value(1).toString(), query.value(2).toInt() != 0,
                               !query.value(3).isNull(), pk, hidden >= 2));
    }
    // A single INTEGER PRIMARY KEY is the row id: never null, and filled when left out.
    if (keyColumns == 1) {
        for (ColumnInfo &column : result) {
            // Only a declared type spelled exactly INTEGER matches: id INTEGER PRIMARY KEY becomes
            // required even without NOT NULL, while INT PRIMARY KEY or a two-column key does not.
            if (column.primaryKey && column.declaredType.compare(QLatin1String("INTEGER"), Qt::CaseInsensitive) == 0)
                column.required = true;
        }
    }
    return result;
}

QList<ColumnInfo> SchemaCatalog::readMariaDbColumns(const QString &table) const
{
    QSqlQuery query = m_database.run(
        QStringLiteral("SELECT COLUMN_NAME, COLUMN_TYPE, IS_NULLABLE, COLUMN_DEFAULT, COLUMN_KEY, EXTRA "
                       "FROM information_schema.COLUMNS WHERE TABLE_SCHEMA = DATABASE() AND TABLE_NAME = ? "
                       "ORDER BY ORDINAL_POSITION"),
        {table});
    QList<ColumnInfo> result;
    // IS_NULLABLE "NO" means not null, COLUMN_KEY "PRI" marks key columns, and EXTRA containing
    // auto_increment or generated marks columns the server fills; COLUMN_TYPE carries the full
    // type with its length for declaredTypeKind.
    while (query.next()) {
        const QString extra = query.value(5).toString().toLower();
        // information_schema gives the text NULL for "no default" on MariaDB.
        const QVariant dflt = query.value(3);
        const bool hasDefault = !dflt.isNull() && dflt.toString() != QLatin1String("NULL");
        result.append(describe(query.value(0).toString(), query.value(1).toString(),
                               query.value(2).toString() == QLatin1String("NO"), hasDefault,
                               query.value(4).toString() == QLatin1String("PRI"),
                               extra.contains(QLatin1String("auto_increment")) || extra.contains(QLatin1String("generated"))));
    }
    return result;
}

} // namespace parvela::db
