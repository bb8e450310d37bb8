/*
 * Runs a statement through the MariaDB C client and adds its rows to a ColumnStore in batches,
 * parsing each cell from the text the server sends. startMariaDbRowSource reconnects if needed;
 * startOnHandle then sends either the plain text or, with parameters, the text that runs a
 * server-side prepared statement. The row source runs it in its constructor and takes the result
 * stored or streamed; each fetch then adds up to maxRows rows.
 */
#include "platform/db/MariaDbRowSource.h"

#include "platform/db/Database.h"
#include "platform/db/DbError.h"
#include "platform/db/MariaDbTextResult.h"

#include <mysql.h>

#include <QSqlError>
#include <charconv>
#include <utility>

namespace parvela::db {

namespace {

// kindOf compares a field's charset number with this to tell a BLOB column from a TEXT one, as
// both share the blob field types.
constexpr unsigned BinaryCharset = 63;

// Wraps the handle's last error message and number as a statement error.
DbError clientError(MYSQL *handle)
{
    const QString text = QString::fromUtf8(mysql_error(handle));
    return DbError::fromSql(QSqlError(text, text, QSqlError::StatementError, QString::number(mysql_errno(handle))));
}

FieldKind kindOf(const MYSQL_FIELD &field)
{
    switch (field.type) {
    case MYSQL_TYPE_TINY:
        // A display length of 1 marks TINYINT(1) or BIT(1), read as a flag.
        return field.length == 1 ? FieldKind::Boolean : FieldKind::Integer;
    case MYSQL_TYPE_BIT:
        return field.length == 1 ? FieldKind::Boolean : FieldKind::LargeInt;
    case MYSQL_TYPE_SHORT:
    case MYSQL_TYPE_LONG:
    case MYSQL_TYPE_INT24:
    case MYSQL_TYPE_YEAR:
        return FieldKind::Integer;
    case MYSQL_TYPE_LONGLONG:
        return FieldKind::LargeInt;
    case MYSQL_TYPE_FLOAT:
    case MYSQL_TYPE_DOUBLE:
    case MYSQL_TYPE_DECIMAL:
    case MYSQL_TYPE_NEWDECIMAL:
        return FieldKind::Float;
    case MYSQL_TYPE_DATE:
    case MYSQL_TYPE_NEWDATE:
    case MYSQL_TYPE_DATETIME:
    case MYSQL_TYPE_TIMESTAMP:
        return FieldKind::DateTime;
    case MYSQL_TYPE_TINY_BLOB:
    case MYSQL_TYPE_MEDIUM_BLOB:
    case MYSQL_TYPE_LONG_BLOB:
    case MYSQL_TYPE_BLOB:
        return field.charsetnr == BinaryCharset ? FieldKind::Blob : FieldKind::Memo;
    default:
        // Strings, TIME and every other unlisted type read as text.
        return FieldKind::Text;
    }
}

class MariaDbRowSource : public RowSource {
public:
    MariaDbRowSource(MYSQL *handle, SchemaCatalog *catalog, const QByteArray &statement, bool streamed,
                     std::unique_ptr<MariaDbServerStatement> prepared = {})
        : m_handle(handle), m_prepared(std::move(prepared))
    {
        run(handle, statement);
        // Streamed, the rows stay on the server and the connection is busy until fetch reaches the
        // end; stored, the whole result is copied to the client here.
        m_result = streamed ? mysql_use_result(handle) : mysql_store_result(handle);
        if (!m_result) {
            // A null result is an error only when the statement should have produced columns.
            if (mysql_field_count(handle) != 0)
                throw clientError(handle);
            return;   // a statement without a result set: no columns, no rows
        }
        const unsigned count = mysql_num_fields(m_result);
        const MYSQL_FIELD *fields = mysql_fetch_fields(m_result);
        for (unsigned c = 0; c < count; ++c) {
            StoreColumn column{QString::fromUtf8(fields[c].name), kindOf(fields[c]), QString::fromUtf8(fields[c].org_table)};
            // origin is set only for an alias: "SELECT code AS c" gives name c and origin code.
            if (const QString origin = QString::fromUtf8(fields[c].org_name); origin != column.name)
                column.origin = origin;
            m_columns.append(column);
        }
        m_columns = withCatalogKinds(m_columns, catalog);
    }
    static void run(MYSQL *handle, const QByteArray &statement)
    {
        if (mysql_real_query(handle, statement.constData(), static_cast<unsigned long>(statement.size())) != 0)
            throw clientError(handle);
    }

    ~MariaDbRowSource() override
    {
        // The body runs before the members are destroyed, so the result is freed before m_prepared
        // lets go of its statement.
        if (m_result)
            mysql_free_result(m_result);
    }

    QList<StoreColumn> columns() const override { return m_columns; }

    bool fetch(ColumnStore &store, int maxRows) override
    {
        if (!m_result)
            return false;
        // A full batch returns true even when its last row was the final one; the next call then
        // returns false.
        for (int n = 0; n < maxRows; ++n) {
            MYSQL_ROW row = mysql_fetch_row(m_result);
            if (!row) {
                // A streamed result ends in an error when the statement is killed or the link breaks.
                if (mysql_errno(m_handle) != 0)
                    throw clientError(m_handle);
                return false;
            }
            const unsigned long *lengths = mysql_fetch_lengths(m_result);
            const int r = store.addRow();
            for (int c = 0; c < m_columns.size(); ++c) {
                // A null pointer is SQL NULL; the cell is left unset.
                if (row[c])
                    readValue(store, r, c, row[c], lengths[c]);
            }
        }
        return true;
    }

private:
    void readValue(ColumnStore &store, int row, int c, const char *text, unsigned long length)
    {
        const char *end = text + length;
        switch (std::as_const(m_columns)[c].kind) {
        case FieldKind::Text:
        case FieldKind::Memo:
            store.setText(row, c, QByteArrayView(text, qsizetype(length)));
            break;
        case FieldKind::Boolean:
            // A single '0' character (TINYINT(1)) or a single zero byte (BIT(1)) is false;
            // anything else is true.
            store.setInteger(row, c, length == 1 && (text[0] == '0' || text[0] == '\0') ? 0 : 1);
            break;
        case FieldKind::Integer:
        case FieldKind::LargeInt: {
            qint64 value = 0;
            // When no number can be read the cell stays null.
            if (std::from_chars(text, end, value).ec == std::errc())
                store.setInteger(row, c, value);
            break;
        }
        case FieldKind::Float:
        case FieldKind::Money: {
            double value = 0;
            if (std::from_chars(text, end, value).ec == std::errc())
                store.setDouble(row, c, value);
            break;
        }
        case FieldKind::DateTime: {
            // A zero date ("0000-00-00") is no date.
            store.setDateText(row, c, QByteArrayView(text, qsizetype(length)));
            break;
        }
        case FieldKind::Blob:
            store.setBlob(row, c, QByteArray(text, qsizetype(length)));
            break;
        }
    }

    MYSQL *m_handle;
    std::unique_ptr<MariaDbServerStatement> m_prepared;   // released after the result
    MYSQL_RES *m_result = nullptr;
    QList<StoreColumn> m_columns;
};

} // namespace

namespace {

std::unique_ptr<RowSource> startOnHandle(Database &database, SchemaCatalog *catalog, const QString &sql,
                                         const QVariantList &params, bool streamed)
{
    MYSQL *handle = database.mariaDbHandle();
    if (params.isEmpty())
        return std::make_unique<MariaDbRowSource>(handle, catalog, sql.toUtf8(), streamed);
    // With parameters the statement is prepared on the server under this name, and the text that
    // runs it is taken from it.
    auto statement = std::make_unique<MariaDbServerStatement>(database, QStringLiteral("parvela_browse"), sql, params);
    const QByteArray execute = statement->executeStatement();
    if (!streamed) {
        // The whole result is held, so the prepared statement can go at once.
        return std::make_unique<MariaDbRowSource>(handle, catalog, execute, false);
    }
    // Streamed rows still come from the prepared statement while fetch reads them, so the row
    // source takes it over and keeps it until its own end.
    return std::make_unique<MariaDbRowSource>(handle, catalog, execute, true, std::move(statement));
}

} // namespace

std::unique_ptr<RowSource> startMariaDbRowSource(Database &database, SchemaCatalog *catalog, const QString &sql,
                                                 const QVariantList &params, bool streamed)
{
    database.reconnectIfLost();
    try {
        return startOnHandle(database, catalog, sql, params, streamed);
    } catch (const DbError &error) {
        // Every DbError from starting is passed through noteError, and the error it returns is
        // thrown.
        throw database.noteError(error);
    }
}

} // namespace parvela::db
