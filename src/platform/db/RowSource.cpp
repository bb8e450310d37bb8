/*
 * Chooses how a SELECT's rows reach a ColumnStore: stepping the statement on the connection's
 * SQLite handle, a MariaDB source when the connection has a MariaDB handle, or a QSqlQuery through
 * the Qt driver otherwise. Each source runs its statement when built, so errors surface before any
 * row is read. It then reports its columns' kinds and appends up to maxRows rows per fetch,
 * returning false once the result is exhausted. The kind of a column decides how each non-null
 * cell is stored: text as UTF-8 bytes, integers and booleans as 64-bit integers, floats and money
 * as doubles, the rest per source. withCatalogKinds lets the schema catalogue overrule the
 * driver's kinds for columns that come from a known table.
 */
#include "platform/db/RowSource.h"

#include "platform/db/Database.h"
#include "platform/db/MariaDbRowSource.h"
#include "platform/db/SchemaCatalog.h"
#include "platform/db/SqlDates.h"

#include <sqlite3.h>

#include <QSqlField>
#include <QSqlRecord>
#include <utility>

namespace parvela::db {

namespace {

// The code carried is SQLite's extended error code when it reports a non-zero one, else the return
// code of the failing call; the message serves as both driver and database text.
DbError sqliteError(sqlite3 *handle, int code)
{
    const QString text = QString::fromUtf8(sqlite3_errmsg(handle));
    return DbError::fromSql(QSqlError(text, text, QSqlError::StatementError,
                                      QString::number(sqlite3_extended_errcode(handle) ? sqlite3_extended_errcode(handle)
                                                                                       : code)));
}

// Steps a statement on the connection's own SQLite handle: no value is boxed on the way.
class SqliteRowSource : public RowSource {
public:
    // Preparing, binding and the first step all happen here, so bad SQL or a failing first step
    // throws from the constructor, and describe() can look at the first row. The destructor does
    // not run for a constructor that throws, so the catch finalizes the prepared statement itself.
    SqliteRowSource(sqlite3 *handle, const QString &sql, const QVariantList &params) : m_handle(handle)
    {
        const QByteArray text = sql.toUtf8();
        const int rc = sqlite3_prepare_v2(handle, text.constData(), int(text.size()), &m_statement, nullptr);
        if (rc != SQLITE_OK)
            throw sqliteError(handle, rc);
        try {
            bind(params);
            step();
        } catch (...) {
            sqlite3_finalize(m_statement);
            throw;
        }
        describe();
    }
    ~SqliteRowSource() override { sqlite3_finalize(m_statement); }

    QList<StoreColumn> columns() const override { return m_columns; }

    // The step past a row read is taken on the next call, so a row found is handed over before
    // the scan for the next one begins.
    bool fetch(ColumnStore &store, int maxRows) override
    {
        for (int n = 0; n < maxRows; ++n) {
            // The constructor already stepped onto the first row, so the first call reads it
            // without stepping. With three rows and maxRows 2, the first call reads rows 1 and 2
            // and returns true; the second steps to row 3, reads it, steps to the end and returns
            // false.
            if (m_stepDue) {
                m_stepDue = false;
                step();
            }
            if (!m_hasRow)
                return false;
            readRow(store);
            m_stepDue = true;
        }
        // True only means maxRows rows were read; when they were the last, the next call adds no
        // row and returns false.
        return true;
    }

private:
    // SQLite parameters count from 1, hence index i + 1; a null or invalid value binds NULL, and
    // types not listed, a ULongLong among them, are bound as their text.
    void bind(const QVariantList &params)
    {
        for (int i = 0; i < params.size(); ++i) {
            const QVariant value = toBindValue(params[i]);
            const int index = i + 1;
            if (!value.isValid() || value.isNull()) {
                sqlite3_bind_null(m_statement, index);
                continue;
            }
            switch (value.typeId()) {
            case QMetaType::Int:
            case QMetaType::LongLong:
            case QMetaType::UInt:
            case QMetaType::Bool:
                sqlite3_bind_int64(m_statement, index, value.toLongLong());
                break;
            case QMetaType::Double:
                sqlite3_bind_double(m_statement, index, value.toDouble());
                break;
            case QMetaType::QByteArray: {
                const QByteArray bytes = value.toByteArray();
                // SQLITE_TRANSIENT makes SQLite copy the bytes, needed because the local
                // QByteArray is gone when the case ends.
                sqlite3_bind_blob(m_statement, index, bytes.constData(), int(bytes.size()), SQLITE_TRANSIENT);
                break;
            }
            default: {
                const QByteArray text = value.toString().toUtf8();
                sqlite3_bind_text(m_statement, index, text.constData(), int(text.size()), SQLITE_TRANSIENT);
            }
            }
        }
    }

    // m_hasRow tells fetch() and describe() whether the statement stands on a row; any result
    // besides a row or the end throws with m_hasRow cleared.
    void step()
    {
        const int rc = sqlite3_step(m_statement);
        if (rc == SQLITE_ROW) {
            m_hasRow = true;
        } else if (rc == SQLITE_DONE) {
            m_hasRow = false;
        } else {
            m_hasRow = false;
            throw sqliteError(m_handle, rc);
        }
    }

    // Kinds come from the declared types; an expression has none, so its first value decides.
    void describe()
    {
        const int count = sqlite3_column_count(m_statement);
        for (int c = 0; c < count; ++c) {
            StoreColumn column;
            column.name = QString::fromUtf8(sqlite3_column_name(m_statement, c));
            // An expression column has no table name, so its table stays empty.
            if (const char *table = sqlite3_column_table_name(m_statement, c))
                column.table = QString::fromUtf8(table);
            if (const char *declared = sqlite3_column_decltype(m_statement, c)) {
                column.kind = declaredTypeKind(QString::fromUtf8(declared)).kind;
            } else if (m_hasRow) {
                switch (sqlite3_column_type(m_statement, c)) {
                case SQLITE_INTEGER:
                    column.kind = FieldKind::LargeInt;
                    break;
                case SQLITE_FLOAT:
                    column.kind = FieldKind::Float;
                    break;
                case SQLITE_BLOB:
                    column.kind = FieldKind::Blob;
                    break;
                // A NULL first value lands here too, so such an expression column reads as Text.
                default:
                    column.kind = FieldKind::Text;
                }
            }
            m_columns.append(column);
        }
    }

    // Each cell is read through its value, so the connection is asked for it once. The
    // connection is used by one thread at a time, which is all an unprotected value needs.
    void readRow(ColumnStore &store)
    {
        // The row is added before its cells are read; a NULL cell is skipped and keeps the store's
        // empty value.
        const int row = store.addRow();
        for (int c = 0; c < m_columns.size(); ++c) {
            sqlite3_value *value = sqlite3_column_value(m_statement, c);
            if (sqlite3_value_type(value) == SQLITE_NULL)
                continue;
            // std::as_const keeps the non-const QList operator[] from being called, which could
            // detach the list on every cell.
            switch (std::as_const(m_columns)[c].kind) {
            case FieldKind::Text:
            case FieldKind::Memo:
                store.setText(row, c, textOf(value));
                break;
            case FieldKind::DateTime: {
                const QByteArrayView text = textOf(value);
                // Date text the store does not accept is kept as a plain string value rather than
                // dropped.
                if (!store.setDateText(row, c, text))
                    store.setValue(row, c, QString::fromUtf8(text));
                break;
            }
            case FieldKind::Boolean:
            case FieldKind::Integer:
            case FieldKind::LargeInt:
                store.setInteger(row, c, sqlite3_value_int64(value));
                break;
            case FieldKind::Float:
            case FieldKind::Money:
                store.setDouble(row, c, sqlite3_value_double(value));
                break;
            case FieldKind::Blob: {
                // The blob pointer is fetched before its size, the order SQLite documents for a
                // size that matches the pointer.
                const auto *data = static_cast<const char *>(sqlite3_value_blob(value));
                store.setBlob(row, c, QByteArray(data, sqlite3_value_bytes(value)));
                break;
            }
            }
        }
    }

    // The view points into memory SQLite owns, valid only until the statement steps or the value
    // is converted, so callers use it at once.
    static QByteArrayView textOf(sqlite3_value *value)
    {
        const auto *text = reinterpret_cast<const char *>(sqlite3_value_text(value));
        return QByteArrayView(text, sqlite3_value_bytes(value));
    }

    sqlite3 *m_handle;
    sqlite3_stmt *m_statement = nullptr;
    QList<StoreColumn> m_columns;
    bool m_hasRow = false;
    bool m_stepDue = false;
};

// Anything not listed, QString included, is taken as Text.
FieldKind kindOfMetaType(int typeId)
{
    switch (typeId) {
    case QMetaType::Bool:
        return FieldKind::Boolean;
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
        return FieldKind::Integer;
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        return FieldKind::LargeInt;
    case QMetaType::Double:
    case QMetaType::Float:
        return FieldKind::Float;
    case QMetaType::QDate:
    case QMetaType::QDateTime:
    case QMetaType::QTime:
        return FieldKind::DateTime;
    case QMetaType::QByteArray:
        return FieldKind::Blob;
    default:
        return FieldKind::Text;
    }
}

// Reads through the Qt driver, one boxed value at a time: the way left when the driver gives no
// client handle.
class QueryRowSource : public RowSource {
public:
    // Without parameters the query is built on the connection, made forward-only before it runs,
    // and executed here, a failure thrown as DbError; with parameters the query comes from
    // database.run.
    QueryRowSource(Database &database, SchemaCatalog *catalog, const QString &sql, const QVariantList &params)
        : m_query(params.isEmpty() ? QSqlQuery(database.connection()) : database.run(sql, params))
    {
        if (params.isEmpty()) {
            m_query.setForwardOnly(true);
            if (!m_query.exec(sql))
                throw DbError::fromSql(m_query.lastError());
        }
        const QSqlRecord record = m_query.record();
        for (int c = 0; c < record.count(); ++c) {
            const QSqlField field = record.field(c);
            m_columns.append(StoreColumn{field.name(), kindOfMetaType(field.metaType().id()), field.tableName()});
        }
        // The catalogue's kinds replace those guessed from the driver's metatypes, so a MariaDB
        // boolean column is stored as an integer rather than as a tiny number of another kind.
        m_columns = withCatalogKinds(m_columns, catalog);
    }

    QList<StoreColumn> columns() const override { return m_columns; }

    bool fetch(ColumnStore &store, int maxRows) override
    {
        for (int n = 0; n < maxRows; ++n) {
            // next() returns false both at the end and on an error; lastError tells the two apart.
            if (!m_query.next()) {
                if (m_query.lastError().isValid())
                    throw DbError::fromSql(m_query.lastError());
                return false;
            }
            const int row = store.addRow();
            for (int c = 0; c < m_columns.size(); ++c) {
                const QVariant value = m_query.value(c);
                if (value.isNull())
                    continue;
                switch (m_columns[c].kind) {
                case FieldKind::Text:
                case FieldKind::Memo:
                    store.setText(row, c, value.toString().toUtf8());
                    break;
                case FieldKind::Float:
                case FieldKind::Money:
                    store.setDouble(row, c, value.toDouble());
                    break;
                case FieldKind::Integer:
                case FieldKind::LargeInt:
                case FieldKind::Boolean:
                    store.setInteger(row, c, value.toLongLong());
                    break;
                // DateTime and Blob cells keep the QVariant as the driver gave it.
                default:
                    store.setValue(row, c, value);
                }
            }
        }
        return true;
    }

private:
    QSqlQuery m_query;
    QList<StoreColumn> m_columns;
};

} // namespace

// Works on a copy and returns it; a null catalogue or a column with no table leaves the kind as it
// is, and a column's origin name is looked up in place of its result name when set.
QList<StoreColumn> withCatalogKinds(QList<StoreColumn> columns, SchemaCatalog *catalog)
{
    if (!catalog)
        return columns;
    for (StoreColumn &column : columns) {
        if (column.table.isEmpty())
            continue;
        if (const ColumnInfo *info = catalog->column(column.table, column.origin.isEmpty() ? column.name : column.origin))
            column.kind = info->kind;
    }
    return columns;
}

// The SQLite handle is tried first, then MariaDB; only the MariaDB source uses streamed.
std::unique_ptr<RowSource> RowSource::start(Database &database, SchemaCatalog *catalog, const QString &sql,
                                            const QVariantList &params, bool streamed)
{
    if (sqlite3 *handle = database.sqliteHandle())
        return std::make_unique<SqliteRowSource>(handle, sql, params);
    if (database.mariaDbHandle())
        return startMariaDbRowSource(database, catalog, sql, params, streamed);
    return std::make_unique<QueryRowSource>(database, catalog, sql, params);
}

} // namespace parvela::db
