/*
 * Computes the next value of a text key column. NextKeyValue checks that the table and column
 * exist, then runs the two statements from BuildNextKeyStatements: the first finds the longest
 * length among matching values, and the second, with that length bound first, finds the greatest
 * value of that length. NextCode then increments that value's digits. Keeping to the longest
 * length makes the text maximum act like a numeric one when the prefixes are equal: A99 is left
 * out once A100 exists. A value whose digits do not fit a 32-bit integer ends in "" rather than an
 * exception.
 */
#include "core/KeyGeneration.h"

#include "core/ApplicationContext.h"
#include "core/Localization.h"
#include "core/TraceSql.h"
#include "platform/db/Database.h"
#include "platform/system/LogCategories.h"

#include <limits>

using parvela::db::Database;
using parvela::db::DbError;
using parvela::db::DbErrorKind;

namespace {

bool isCodeDigit(QChar c)
{
    // Only ASCII 0 to 9 count as digits; digits of other scripts are treated as letters.
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

bool isDigitsOnly(const QString &text)
{
    for (const QChar c : text) {
        if (!isCodeDigit(c))
            return false;
    }
    return true;
}

// A digit string plus one, exactly, however long it is.
QString incrementDigitString(const QString &digits)
{
    QString result = digits;
    // Carries from the right: "199" becomes "200"; "999" turns into "000" and leaves the loop.
    for (qsizetype i = result.size() - 1; i >= 0; --i) {
        if (result[i] != QLatin1Char('9')) {
            result[i] = QChar(result[i].unicode() + 1);
            return result;
        }
        result[i] = QLatin1Char('0');
    }
    // Every digit carried, so one more digit goes in front: "999" becomes "1000".
    return QLatin1Char('1') + result;
}

// Writes the incremented digits back into the digit positions of the code. When the number grew by
// a digit (all nines), the first digit position takes the extra one, so A99 becomes A100.
QString writeDigitsBack(const QString &code, const QString &digits, qsizetype positions)
{
    QString result;
    qsizetype next = 0;
    // extra is 0 unless the number gained a digit; for code A9B9 the digits 99 become 100, so the
    // first digit position takes "10" and the second "0", giving A10B0.
    const qsizetype extra = digits.size() - positions;
    bool first = true;
    for (const QChar c : code) {
        if (!isCodeDigit(c)) {
            result += c;
            continue;
        }
        const qsizetype take = first ? 1 + extra : 1;
        result += digits.mid(next, take);
        next += take;
        first = false;
    }
    return result;
}

void requireCatalogueName(const Database &db, const QString &table, const QString &field)
{
    if (!db.hasTable(table))
        throw DbError(DbErrorKind::Other, LocalizeText(QStringLiteral("La tabla %1 no existe.")).arg(table));
    if (!db.hasColumn(table, field))
        throw DbError(DbErrorKind::Other, LocalizeText(QStringLiteral("El campo %1 no existe en la tabla %2.")).arg(field, table));
}

// The literal start of a LIKE pattern, when it is plain ASCII: it bounds an index range that holds
// every value the pattern can match, whatever the column's collation. Empty when no range applies.
QString rangePrefix(const QString &pattern)
{
    QString prefix;
    for (const QChar c : pattern) {
        if (c == QLatin1Char('%') || c == QLatin1Char('_'))
            break;
        // A non-ASCII or control character drops the range, and only the LIKE test is left.
        if (c.unicode() >= 0x7F || c.unicode() < 0x20)
            return {};
        prefix += c;
    }
    return prefix;
}

// The lowest case variant of the prefix is its upper-case form; every variant sorts below the
// lower-case form with its last character raised by one, both binary and case-insensitively.
QPair<QString, QString> rangeBounds(const QString &prefix)
{
    QString upper = prefix.toUpper();
    QString lower = prefix.toLower();
    // Requires a non-empty prefix, which the caller ensures; for "ab" the range is from "AB" up
    // to, but not including, "ac".
    lower.back() = QChar(lower.back().unicode() + 1);
    return {upper, lower};
}

} // namespace

CodeConversionError::CodeConversionError(const QString &text)
    : ShownFailure(QStringLiteral("'%1' no es un valor entero válido").arg(text), {}, text)
{
}

QString IncrementPadded(const QString &text, int width)
{
    if (text.isEmpty())
        return {};
    bool ok = false;
    // toInt fails for anything above 32 bits, so the text is rejected; the qint64 keeps 2147483647
    // + 1 from overflowing.
    const qint64 value = text.toInt(&ok);
    if (!ok)
        throw CodeConversionError(text);
    // rightJustified pads but never cuts: "0099" with width 4 gives "0100".
    return QString::number(value + 1).rightJustified(width, QLatin1Char('0'));
}

QString NextCode(const QString &code)
{
    if (code.isEmpty())
        return {};
    if (isDigitsOnly(code)) {
        // A leading zero keeps the width through IncrementPadded and its 32-bit limit, while "999"
        // goes through the string increment, which has no length limit.
        if (code.startsWith(QLatin1Char('0')))
            return IncrementPadded(code, int(code.size()));
        return incrementDigitString(code);
    }
    QString digits;
    for (const QChar c : code) {
        if (isCodeDigit(c))
            digits += c;
    }
    if (digits.isEmpty())
        return {};
    // All the digits count as one number: "A-07" gives the digits 07, incremented to 08, so the
    // result is "A-08".
    return writeDigitsBack(code, IncrementPadded(digits, int(digits.size())), digits.size());
}

void SplitCode(const QString &code, QString &prefix, QString &number)
{
    qsizetype cut = code.size();
    // Only the trailing run of digits is taken: "INV2023" gives the prefix "INV" and the number
    // "2023".
    while (cut > 0 && isCodeDigit(code[cut - 1]))
        --cut;
    number.prepend(code.mid(cut));
    prefix.prepend(code.left(cut));
}

NextKeyStatements BuildNextKeyStatements(const Database &db, const QString &table, const QString &field,
                                         const QString &pattern)
{
    const auto &dialect = db.dialect();
    const QString column = dialect.quoteIdentifier(field);
    const QString length = dialect.lengthFunction() + QLatin1Char('(') + column + QLatin1Char(')');
    NextKeyStatements statements;
    QString condition;
    if (!pattern.isEmpty()) {
        condition = column + QLatin1String(" LIKE ?");
        statements.patternValues << dialect.likePattern(pattern);
        const QString prefix = rangePrefix(pattern);
        if (!prefix.isEmpty()) {
            const auto [low, high] = rangeBounds(prefix);
            // The extra bounds only narrow the rows an index has to scan; LIKE still decides the
            // match.
            condition += QStringLiteral(" AND %1 >= ? AND %1 < ?").arg(column);
            statements.patternValues << low << high;
        }
    }
    const QString from = QLatin1String(" FROM ") + dialect.quoteIdentifier(table);
    statements.longestLengthSql = QLatin1String("SELECT MAX(") + length + QLatin1String(") AS L") + from
        + (condition.isEmpty() ? QString() : QLatin1String(" WHERE ") + condition);
    // The length test is always present, and the pattern conditions follow it with AND when there
    // is a pattern.
    statements.greatestValueSql = QLatin1String("SELECT MAX(") + column + QLatin1String(") AS Numero") + from
        + QLatin1String(" WHERE ") + length + QLatin1String(" = ?")
        + (condition.isEmpty() ? QString() : QLatin1String(" AND ") + condition);
    return statements;
}

QString NextKeyValue(const QString &table, const QString &field, const QString &pattern, Database &db)
{
    requireCatalogueName(db, table, field);
    const NextKeyStatements statements = BuildNextKeyStatements(db, table, field, pattern);
    const QVariant longest = db.scalar(statements.longestLengthSql, statements.patternValues);
    // MAX over no matching rows gives null: there is no key to follow.
    if (longest.isNull() || longest.toString().isEmpty())
        return {};
    // The length comes first, matching the order of the placeholders in greatestValueSql.
    const QVariantList values = QVariantList{longest.toLongLong()} + statements.patternValues;
    TraceSQL(statements.greatestValueSql);
    const QVariant greatest = db.scalar(statements.greatestValueSql, values);
    try {
        return NextCode(greatest.toString());
    } catch (const CodeConversionError &error) {
        // The greatest key holds no number to count on from: there is no next one.
        qCDebug(parvela::log::database) << "No next key after" << greatest.toString() << "in" << table << ":" << error.message();
        return {};
    }
}

QString NextKeyValue(const QString &table, const QString &field, const QString &pattern, Database *connection)
{
    // The given connection is used first, then the application context's database; with neither, a
    // DbError is thrown.
    Database *db = connection ? connection : CurrentApplicationContext() ? CurrentApplicationContext()->database() : nullptr;
    if (!db)
        throw DbError(DbErrorKind::Other, LocalizeText(QStringLiteral("No hay ninguna base de datos abierta.")));
    return NextKeyValue(table, field, pattern, *db);
}
