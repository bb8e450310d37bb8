#include "platform/text/ShortDate.h"

#include <QStringList>

namespace parvela::text {

namespace {

// The order of the date parts in the short format, as the letters 'd', 'M' and 'y'.
QString partOrder(const QString &format)
{
    QString order;
    for (const QChar c : format) {
        if ((c == QLatin1Char('d') || c == QLatin1Char('M') || c == QLatin1Char('y')) && !order.contains(c))
            order += c;
    }
    return order.size() == 3 ? order : QStringLiteral("dMy");
}

// A year written with two digits is the year of that ending nearest to today: within 50 years
// before and 49 after. Four digits are the year itself.
int fullYear(int year, int digits, const QDate &today)
{
    if (digits == 4)
        return year;
    int candidate = today.year() - today.year() % 100 + year;
    if (candidate > today.year() + 49)
        candidate -= 100;
    else if (candidate <= today.year() - 50)
        candidate += 100;
    return candidate;
}

// The parts of a date written without separators: day and month in two digits each, the year in
// what is left (two or four digits), in the order of the short format.
QStringList undividedParts(const QString &digits, const QString &order)
{
    if (digits.size() != 6 && digits.size() != 8)
        return {};
    QStringList parts;
    qsizetype at = 0;
    for (const QChar part : order) {
        const qsizetype length = part == QLatin1Char('y') ? digits.size() - 4 : 2;
        parts << digits.mid(at, length);
        at += length;
    }
    return parts;
}

bool onlyDigits(const QString &text)
{
    for (const QChar c : text) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    }
    return !text.isEmpty();
}

// Day and month are written with one or two digits, the year with two or four.
bool partFits(QChar part, const QString &digits)
{
    if (!onlyDigits(digits))
        return false;
    return part == QLatin1Char('y') ? digits.size() == 2 || digits.size() == 4 : digits.size() <= 2;
}

} // namespace

QChar shortDateSeparator(const QLocale &locale)
{
    for (const QChar c : locale.dateFormat(QLocale::ShortFormat)) {
        if (!c.isLetter())
            return c;
    }
    return QLatin1Char('/');
}

std::optional<QDate> readShortDate(const QString &text, const QLocale &locale, const QDate &today)
{
    const QString trimmed = text.trimmed();
    const QString order = partOrder(locale.dateFormat(QLocale::ShortFormat));
    const QStringList parts = onlyDigits(trimmed) ? undividedParts(trimmed, order)
                                                  : trimmed.split(shortDateSeparator(locale));
    if (parts.size() != 3)
        return std::nullopt;
    int day = 0, month = 0, year = 0;
    for (int i = 0; i < 3; ++i) {
        if (!partFits(order[i], parts[i]))
            return std::nullopt;
        const int value = parts[i].toInt();
        switch (order[i].unicode()) {
        case 'd': day = value; break;
        case 'M': month = value; break;
        default: year = fullYear(value, int(parts[i].size()), today); break;
        }
    }
    const QDate date(year, month, day);
    if (!date.isValid())
        return std::nullopt;
    return date;
}

QString shortDateFormat(const QLocale &locale)
{
    // One form for every date: day and month in two digits, the year in four, in the order and
    // with the separators of the locale's short format.
    const QString format = locale.dateFormat(QLocale::ShortFormat);
    QString fixed;
    for (qsizetype i = 0; i < format.size();) {
        const QChar letter = format[i];
        qsizetype run = 1;
        while (i + run < format.size() && format[i + run] == letter)
            ++run;
        if (letter == QLatin1Char('y'))
            fixed += QStringLiteral("yyyy");
        else if ((letter == QLatin1Char('d') || letter == QLatin1Char('M')) && run < 3)
            fixed += QString(2, letter);
        else
            fixed += format.mid(i, run);
        i += run;
    }
    return fixed;
}

QString shortDateText(const QDate &date, const QLocale &locale)
{
    return locale.toString(date, shortDateFormat(locale));
}

QString dateTimeText(const QDateTime &value, const QLocale &locale)
{
    const QString date = shortDateText(value.date(), locale);
    if (value.time() == QTime(0, 0))
        return date;
    return date + QLatin1Char(' ') + locale.toString(value.time(), QStringLiteral("HH:mm:ss"));
}

} // namespace parvela::text
