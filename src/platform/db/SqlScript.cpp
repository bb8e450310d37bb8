/*
 * Splits a script by scanning it one character at a time while tracking the open quote. Only a ";"
 * outside quotes and comments ends a statement.
 */
#include "platform/db/SqlScript.h"

namespace parvela::db {

QStringList splitStatements(const QString &script)
{
    QStringList statements;
    QString current;
    QChar quote;
    const qsizetype n = script.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = script[i];
        if (!quote.isNull()) {
            current += c;
            if (c == quote) {
                // A doubled quote character is an escaped quote, so 'it''s' stays inside one
                // literal.
                if (i + 1 < n && script[i + 1] == quote)
                    current += script[++i];
                else
                    quote = QChar();
            }
            continue;
        }
        if (c == QLatin1Char('\'') || c == QLatin1Char('"') || c == QLatin1Char('`')) {
            quote = c;
            current += c;
        } else if (c == QLatin1Char('-') && i + 1 < n && script[i + 1] == QLatin1Char('-')) {
            while (i < n && script[i] != QLatin1Char('\n'))
                ++i;
            // The newline is kept in place of the comment so the text on either side does not
            // join.
            current += QLatin1Char('\n');
        } else if (c == QLatin1Char('/') && i + 1 < n && script[i + 1] == QLatin1Char('*')) {
            const qsizetype end = script.indexOf(QLatin1String("*/"), i + 2);
            // An unclosed comment runs to the end of the script. end + 1 leaves i on the "/",
            // which the loop's ++i steps past; the space keeps the tokens on either side apart.
            i = end < 0 ? n : end + 1;
            current += QLatin1Char(' ');
        } else if (c == QLatin1Char(';')) {
            // Empty pieces such as the one between ";;" are dropped.
            if (!current.trimmed().isEmpty())
                statements << current.trimmed();
            current.clear();
        } else {
            current += c;
        }
    }
    if (!current.trimmed().isEmpty())
        statements << current.trimmed();
    return statements;
}

} // namespace parvela::db
