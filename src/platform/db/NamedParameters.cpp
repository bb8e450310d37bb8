/*
 * Rewrites a statement with ":Name" parameters into one with "?" marks and lists the names in
 * order. readNamedParameters scans once, jumps over quoted texts and comments with
 * skipQuotedOrComment, and copies the text between parameters as it goes.
 */
#include "platform/db/NamedParameters.h"

namespace parvela::db {

namespace {

bool startsName(QChar c)
{
    // A colon must be followed by a letter or underscore, so ":1" or ": x" stays as written.
    return c.isLetter() || c == QLatin1Char('_');
}

bool continuesName(QChar c)
{
    return c.isLetterOrNumber() || c == QLatin1Char('_');
}

// The end of what starts at `at` when it is a quoted text or a comment, else -1.
qsizetype skipQuotedOrComment(const QString &sql, qsizetype at)
{
    const QChar c = sql.at(at);
    const QChar next = at + 1 < sql.size() ? sql.at(at + 1) : QChar();
    if (c == QLatin1Char('\'') || c == QLatin1Char('"') || c == QLatin1Char('`')) {
        qsizetype i = at + 1;
        // A doubled quote stays inside; a backslash escapes nothing here, and an unclosed quote
        // runs to the end.
        while (i < sql.size()) {
            if (sql.at(i) != c)
                ++i;
            else if (i + 1 < sql.size() && sql.at(i + 1) == c)
                i += 2;
            else
                return i + 1;
        }
        return sql.size();
    }
    if ((c == QLatin1Char('-') && next == QLatin1Char('-')) || c == QLatin1Char('#')) {
        const qsizetype end = sql.indexOf(QLatin1Char('\n'), at);
        // The newline is left to be scanned, so the line comment ends just before it.
        return end < 0 ? sql.size() : end;
    }
    // An executable comment (/*! … */) holds statement text of its own.
    if (c == QLatin1Char('/') && next == QLatin1Char('*') && (at + 2 >= sql.size() || sql.at(at + 2) != QLatin1Char('!'))) {
        const qsizetype end = sql.indexOf(QStringLiteral("*/"), at + 2);
        return end < 0 ? sql.size() : end + 2;
    }
    return -1;
}

} // namespace

NamedStatement readNamedParameters(const QString &sql)
{
    NamedStatement statement;
    qsizetype copiedTo = 0;
    for (qsizetype i = 0; i < sql.size();) {
        const qsizetype skipped = skipQuotedOrComment(sql, i);
        if (skipped >= 0) {
            i = skipped;
            continue;
        }
        // The pair is skipped whole, so in "x::int" the ":int" is not read as a parameter.
        if (sql.at(i) == QLatin1Char(':') && i + 1 < sql.size() && sql.at(i + 1) == QLatin1Char(':')) {
            i += 2;
            continue;
        }
        if (sql.at(i) != QLatin1Char(':') || i + 1 >= sql.size() || !startsName(sql.at(i + 1))) {
            ++i;
            continue;
        }
        qsizetype end = i + 1;
        while (end < sql.size() && continuesName(sql.at(end)))
            ++end;
        // Example: "WHERE a = :Id AND b = ':X'" becomes "WHERE a = ? AND b = ':X'" with names
        // ["Id"]; a name used twice is listed twice.
        statement.positional += QStringView(sql).mid(copiedTo, i - copiedTo);
        statement.positional += QLatin1Char('?');
        statement.names << sql.mid(i + 1, end - i - 1);
        copiedTo = i = end;
    }
    statement.positional += QStringView(sql).mid(copiedTo);
    return statement;
}

} // namespace parvela::db
