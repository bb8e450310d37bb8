/*
 * Adjusts identifiers, the length function and LIKE patterns to the SQL of the connection's
 * engine.
 */
#include "platform/db/Dialect.h"

namespace parvela::db {

QString Dialect::quoteIdentifier(const QString &name) const
{
    const QChar quote = m_engine == Engine::MariaDb ? QLatin1Char('`') : QLatin1Char('"');
    QString body = name;
    // Doubling escapes an embedded quote: a"b becomes "a""b" on SQLite.
    body.replace(quote, QString(2, quote));
    return quote + body + quote;
}

QString Dialect::lengthFunction() const
{
    return m_engine == Engine::MariaDb ? QStringLiteral("CHAR_LENGTH") : QStringLiteral("length");
}

QString Dialect::likePattern(const QString &pattern) const
{
    if (m_engine != Engine::MariaDb)
        return pattern;
    QString escaped = pattern;
    // a\b becomes a\\b, which MariaDB's LIKE matches as one literal backslash.
    escaped.replace(QLatin1Char('\\'), QLatin1String("\\\\"));
    return escaped;
}

} // namespace parvela::db
