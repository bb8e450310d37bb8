/*
 * Writes a double after a sectioned display format. splitSections cuts the format at each unquoted
 * ";", and formatFloat picks the section for the sign or for zero. readLayout counts that
 * section's placeholders, writeNumber writes the magnitude to that layout, and literalText
 * unquotes the text kept around the number.
 */
#include "platform/text/FormatFloat.h"

#include <QLocale>
#include <QRegularExpression>
#include <QStringList>
#include <cmath>

namespace parvela::text {

namespace {

QStringList splitSections(const QString &format)
{
    // Starts with one empty section, so a format without ";" is a single section. Quote characters
    // stay in the sections for the later steps to read.
    QStringList sections{QString()};
    QChar quote;
    for (const QChar c : format) {
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
        } else if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
            quote = c;
        } else if (c == QLatin1Char(';')) {
            sections << QString();
            continue;
        }
        sections.last() += c;
    }
    return sections;
}

struct Layout {
    int minInteger = 0;   // "0" before the point
    int minDecimals = 0;  // "0" after the point
    int maxDecimals = 0;  // "0" and "#" after the point
    bool thousands = false;
    // Positions of the first and last of "0", "#", "." and ","; -1 when the section has none.
    qsizetype firstPlaceholder = -1;
    qsizetype lastPlaceholder = -1;
};

Layout readLayout(const QString &section)
{
    Layout layout;
    bool afterPoint = false;
    QChar quote;
    for (qsizetype i = 0; i < section.size(); ++i) {
        const QChar c = section[i];
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
            continue;
        }
        if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
            quote = c;
            continue;
        }
        const bool placeholder = c == QLatin1Char('0') || c == QLatin1Char('#');
        if (placeholder || c == QLatin1Char('.') || c == QLatin1Char(',')) {
            if (layout.firstPlaceholder < 0)
                layout.firstPlaceholder = i;
            layout.lastPlaceholder = i;
        }
        if (c == QLatin1Char('.'))
            afterPoint = true;
        else if (c == QLatin1Char(','))
            layout.thousands = true;
        else if (c == QLatin1Char('0'))
            afterPoint ? (++layout.minDecimals, ++layout.maxDecimals) : ++layout.minInteger;
        else if (c == QLatin1Char('#') && afterPoint)
            ++layout.maxDecimals;
    }
    return layout;
}

QString literalText(const QString &part)
{
    QString text;
    QChar quote;
    for (const QChar c : part) {
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
            else
                text += c;
        } else if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
            quote = c;
        } else {
            text += c;
        }
    }
    return text;
}

QString groupThousands(const QString &digits, QChar separator)
{
    QString grouped;
    for (qsizetype i = 0; i < digits.size(); ++i) {
        if (i > 0 && (digits.size() - i) % 3 == 0)
            grouped += separator;
        grouped += digits[i];
    }
    return grouped;
}

QString writeNumber(double magnitude, const Layout &layout, const NumberSeparators &separators)
{
    // Rounds once to the most decimals, then drops trailing zeros down to the least: "0.0#" writes
    // 2.5 as "2.50", then "2.5".
    QString fixed = QString::number(magnitude, 'f', layout.maxDecimals);
    QString integer = fixed.section(QLatin1Char('.'), 0, 0);
    QString decimals = fixed.section(QLatin1Char('.'), 1);
    while (decimals.size() > layout.minDecimals && decimals.endsWith(QLatin1Char('0')))
        decimals.chop(1);
    // Without a "0" before the point, a zero integer part is left out: "#.##" writes 0.5 as ",5"
    // with the default separators.
    if (integer == QLatin1String("0") && layout.minInteger == 0)
        integer.clear();
    // Pads with zeros: "000" writes 7 as "007".
    integer = integer.rightJustified(layout.minInteger, QLatin1Char('0'));
    if (layout.thousands)
        integer = groupThousands(integer, separators.thousands);
    return decimals.isEmpty() ? integer : integer + separators.decimal + decimals;
}

} // namespace

QString formatFloat(const QString &format, double value, const NumberSeparators &separators)
{
    if (format.isEmpty()) {
        QString general = QString::number(value, 'g', 15);
        return general.replace(QLatin1Char('.'), separators.decimal);
    }
    const QStringList sections = splitSections(format);
    QString section = sections.first();
    bool writeSign = value < 0;
    // A negative section is written as the magnitude with no minus. An empty one falls back to the
    // first section, which then gets the sign.
    if (value < 0 && sections.size() > 1 && !sections[1].isEmpty()) {
        section = sections[1];
        writeSign = false;
    }
    // The zero section applies only to an exact zero. A value such as 0.001 that rounds to "0,00"
    // still uses the positive section.
    if (value == 0 && sections.size() > 2 && !sections[2].isEmpty())
        section = sections[2];
    const Layout layout = readLayout(section);
    if (layout.firstPlaceholder < 0)
        return literalText(section);
    QString number = writeNumber(std::fabs(value), layout, separators);
    // The minus is added only when a nonzero digit is written, so "0.00" writes -0.001 as "0,00",
    // not "-0,00".
    if (writeSign && number.contains(QRegularExpression(QStringLiteral("[1-9]"))))
        number.prepend(QLatin1Char('-'));
    // Only the text before the first placeholder and after the last is written around the number:
    // "#,##0.00 €" writes -1234.5 as "-1.234,50 €".
    return literalText(section.left(layout.firstPlaceholder)) + number
        + literalText(section.mid(layout.lastPlaceholder + 1));
}

NumberSeparators localeSeparators()
{
    const QLocale locale;
    // A locale without a group separator gives a null QChar.
    return {locale.decimalPoint().at(0), locale.groupSeparator().isEmpty() ? QChar() : locale.groupSeparator().at(0)};
}

} // namespace parvela::text
