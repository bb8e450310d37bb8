/*
 * Turns a Qt SQL error into a DbError. It picks the most specific text the driver gave and puts a
 * translated lead before it for failures a person can act on. It then sorts the error into a
 * DbErrorKind by its native code and that same chosen text, so a SQLite message with no usable
 * code is still sorted by its words.
 */
#include "platform/db/DbError.h"

#include "platform/text/Translate.h"

#include <QList>
#include <QPair>

namespace parvela::db {

DbError::DbError(DbErrorKind kind, const QString &message, const QString &nativeCode)
    : ShownFailure(message), m_kind(kind), m_nativeCode(nativeCode)
{
}

namespace {

// SQLite reports primary codes (19 = constraint, 5/6 = busy/locked, 1 = generic) or extended
// ones (1555 primary key, 2067 unique); MariaDB its own error numbers.
DbErrorKind classify(const QString &code, const QString &text)
{
    // A code that is no number, or an empty one, gives n = 0, which none of the listed codes
    // equals, so only the text tests can then classify it.
    bool numeric = false;
    const int n = code.toInt(&numeric);
    const QString lower = text.toLower();
    // The tests run in this order and the first match wins: an error whose text names a failed
    // unique constraint is DuplicateKey whatever its code.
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

// What the person is told, in their language, before the library's own words for the failures
// a person meets (a file another program holds, a full disk, a damaged file).
QString leadFor(const QString &text)
{
    using Lead = QString (*)();
    // Built once. Each entry is matched as a substring without regard to case, in list order, and
    // the first hit decides.
    static const QList<QPair<QLatin1String, Lead>> leads = {
        {QLatin1String("database is locked"), [] { return text::translate(QStringLiteral("La base de datos está ocupada por otro usuario o programa")); }},
        {QLatin1String("database table is locked"), [] { return text::translate(QStringLiteral("La base de datos está ocupada por otro usuario o programa")); }},
        {QLatin1String("database or disk is full"), [] { return text::translate(QStringLiteral("No queda espacio en el disco para la base de datos")); }},
        {QLatin1String("database disk image is malformed"), [] { return text::translate(QStringLiteral("El archivo de la base de datos está dañado")); }},
        {QLatin1String("virtual tables may not be altered"), [] { return text::translate(QStringLiteral("Esta tabla no admite cambios en sus columnas")); }},
        {QLatin1String("attempt to write a readonly database"), [] { return text::translate(QStringLiteral("La base de datos es de solo lectura")); }},
        {QLatin1String("disk I/O error"), [] { return text::translate(QStringLiteral("No se ha podido leer o escribir en el disco")); }},
    };
    for (const auto &[libraryText, lead] : leads) {
        if (text.contains(libraryText, Qt::CaseInsensitive))
            return lead();
    }
    // An empty lead makes fromSql show the library's text alone.
    return {};
}

} // namespace

DbError DbError::fromSql(const QSqlError &error, const QString &context)
{
    // Falls back from the back end's own text to the combined text, then to the driver's, taking
    // the first that is not blank.
    QString text = error.databaseText().trimmed();
    if (text.isEmpty())
        text = error.text().trimmed();
    if (text.isEmpty())
        text = error.driverText().trimmed();
    const QString lead = leadFor(text);
    // Example: the text "database is locked" with the context "Saving" gives "Saving: <lead>
    // (database is locked)".
    const QString said = lead.isEmpty() ? text : lead + QLatin1String(" (") + text + QLatin1Char(')');
    const QString message = context.isEmpty() ? said : context + QLatin1String(": ") + said;
    // The kind is read from the native code and the library text, never from the translated
    // message; the native code is kept as the driver gave it.
    return DbError(classify(error.nativeErrorCode(), text), message, error.nativeErrorCode());
}

} // namespace parvela::db
