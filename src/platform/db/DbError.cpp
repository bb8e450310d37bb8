#include "platform/db/DbError.h"

namespace parvela::db {

DbError::DbError(DbErrorKind kind, const QString &message, const QString &nativeCode)
    : std::runtime_error(message.toStdString()), m_kind(kind), m_message(message), m_nativeCode(nativeCode)
{
}

namespace {

// SQLite reports primary codes (19 = constraint, 5/6 = busy/locked, 1 = generic) or extended
// ones (1555 primary key, 2067 unique); MariaDB its own error numbers.
DbErrorKind classify(const QString &code, const QString &text)
{
    bool numeric = false;
    const int n = code.toInt(&numeric);
    const QString lower = text.toLower();
    if (lower.contains(QLatin1String("unique constraint failed")) || n == 1555 || n == 2067
        || n == 1062 || n == 1586)
        return DbErrorKind::DuplicateKey;
    if (n == 1406)
        return DbErrorKind::ValueTooLong;
    // MariaDB client: server gone away, connection lost during a statement or while reading.
    if (n == 2006 || n == 2013 || n == 2055)
        return DbErrorKind::ConnectionLost;
    if (n == 5 || n == 6 || n == 517 || n == 262 || n == 1205 || n == 1213
        || lower.contains(QLatin1String("database is locked")))
        return DbErrorKind::Busy;
    if (n == 1064 || lower.contains(QLatin1String("syntax error")))
        return DbErrorKind::Syntax;
    if (n == 26 || lower.contains(QLatin1String("file is not a database")))
        return DbErrorKind::OpenFailed;
    return DbErrorKind::Other;
}

} // namespace

DbError DbError::fromSql(const QSqlError &error, const QString &context)
{
    QString text = error.databaseText().trimmed();
    if (text.isEmpty())
        text = error.text().trimmed();
    if (text.isEmpty())
        text = error.driverText().trimmed();
    const QString message = context.isEmpty() ? text : context + QLatin1String(": ") + text;
    return DbError(classify(error.nativeErrorCode(), text), message, error.nativeErrorCode());
}

} // namespace parvela::db
