/*
 * Runs MariaDB statements with values through the text protocol. The statement and its values go
 * into user variables by one bound SET, the server prepares the statement from them, and EXECUTE …
 * USING runs it as plain text. returnsDateColumns reads a prepared statement's metadata to tell
 * whether any column holds dates.
 */
#include "platform/db/MariaDbTextResult.h"

#include "platform/db/Database.h"

#include <mysql.h>

#include <QSqlResult>

namespace parvela::db {

namespace {

// Only types carrying a calendar date count; TIME and YEAR columns do not.
bool isDateType(enum_field_types type)
{
    return type == MYSQL_TYPE_DATE || type == MYSQL_TYPE_NEWDATE || type == MYSQL_TYPE_DATETIME
           || type == MYSQL_TYPE_TIMESTAMP;
}

// The driver hands a prepared statement's metadata out as its result set, named by the typedef
// or by the structure depending on the build.
MYSQL_RES *preparedMetadata(const QSqlQuery &prepared)
{
    // A query with no result gives null, and so does any other driver, whose handle has another
    // type name.
    const QSqlResult *result = prepared.result();
    const QVariant handle = result ? result->handle() : QVariant();
    if (!handle.isValid()
        || (qstrcmp(handle.typeName(), "MYSQL_RES*") != 0 && qstrcmp(handle.typeName(), "st_mysql_res*") != 0))
        return nullptr;
    return *static_cast<MYSQL_RES *const *>(handle.constData());
}

void runText(const Database &database, const QString &statement)
{
    QSqlQuery query(database.connection());
    if (!query.exec(statement))
        throw DbError::fromSql(query.lastError());
}

} // namespace

bool returnsDateColumns(const QSqlQuery &prepared)
{
    MYSQL_RES *metadata = preparedMetadata(prepared);
    if (!metadata)
        return false;
    const unsigned count = mysql_num_fields(metadata);
    for (unsigned c = 0; c < count; ++c) {
        if (isDateType(mysql_fetch_field_direct(metadata, c)->type))
            return true;
    }
    return false;
}

MariaDbServerStatement::MariaDbServerStatement(const Database &database, const QString &name, const QString &sql,
                                               const QVariantList &params)
    : m_database(database), m_name(name)
{
    // The statement text travels as the first bound value and each parameter gets its own
    // variable, so none is pasted into SQL; two values give "SET @parvela_sql = ?, @parvela_p0 =
    // ?, @parvela_p1 = ?".
    QStringList assignments{QStringLiteral("@parvela_sql = ?")};
    QVariantList values{sql};
    for (int i = 0; i < params.size(); ++i) {
        m_variables << QStringLiteral("@parvela_p%1").arg(i);
        assignments << m_variables.last() + QStringLiteral(" = ?");
        values << params[i];
    }
    database.execute(QStringLiteral("SET ") + assignments.join(QStringLiteral(", ")), values);
    // PREPARE reads @parvela_sql, so it must come after the SET; the name itself is put into the
    // text as given.
    runText(database, QStringLiteral("PREPARE %1 FROM @parvela_sql").arg(name));
}

MariaDbServerStatement::~MariaDbServerStatement()
{
    QSqlQuery release(m_database.connection());
    // A failed release is not reported, so the destructor never throws.
    release.exec(QStringLiteral("DEALLOCATE PREPARE %1").arg(m_name));
}

QByteArray MariaDbServerStatement::executeStatement() const
{
    QString text = QStringLiteral("EXECUTE ") + m_name;
    if (!m_variables.isEmpty())
        text += QStringLiteral(" USING ") + m_variables.join(QStringLiteral(", "));
    return text.toLatin1();
}

QSqlQuery runAsText(const Database &database, const QString &sql, const QVariantList &params)
{
    QSqlQuery query(database.connection());
    query.setForwardOnly(true);
    if (params.isEmpty()) {
        if (!query.exec(sql))
            throw DbError::fromSql(query.lastError());
        return query;
    }
    const MariaDbServerStatement statement(database, QStringLiteral("parvela_run"), sql, params);
    if (!query.exec(QString::fromLatin1(statement.executeStatement())))
        throw DbError::fromSql(query.lastError());
    return query;
}

} // namespace parvela::db
