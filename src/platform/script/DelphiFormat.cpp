/*
 * Implements the Delphi-style formatting routines that scripts call: formatText walks a Format
 * pattern and consumes one argument for each % specifier, either in order or from an explicit
 * index; formatFloat hands picture patterns to the text library; formatDateTime expands runs of
 * date and time letters over a day count; and textToDateTime parses such text back into a day
 * count. Decimal, thousands and date separators, together with the short-date and long-time
 * formats, all come from conversionSettings(), so output follows the current settings. Bad
 * patterns, missing arguments and invalid dates are raised as ScriptError.
 */
#include "platform/script/DelphiFormat.h"

#include "platform/script/ScriptDates.h"
#include "platform/script/ScriptError.h"
#include "platform/text/FormatFloat.h"
#include "platform/text/NamesLocale.h"

#include <QLocale>
#include <QRegularExpression>
#include <cmath>

namespace parvela::script {

namespace {
// Expects a string of digits only, with no sign; a separator goes before each position where the
// count of digits left is a multiple of three: for "1234567", n is 7, so separators go before i =
// 1 and i = 4, giving 1,234,567 with ',' as the separator.
QString groupThousands(const QString &digits)
{
    QString out;
    const int n = digits.size();
    for (int i = 0; i < n; ++i) {
        if (i > 0 && (n - i) % 3 == 0)
            out += conversionSettings().thousandSeparator;
        out += digits.at(i);
    }
    return out;
}

// Fixed notation of |value| with a number of decimals, digits only with '.' as the point.
QString fixedDigits(double value, int decimals)
{
    // The sign is dropped here and added back by the caller; decimals is clamped to 0..18, so
    // (-2.5, 1) gives "2.5" and a negative count gives no fraction.
    return QString::number(std::fabs(value), 'f', std::clamp(decimals, 0, 18));
}

QString numberWithSeparators(double value, int decimals, bool thousands)
{
    QString text = fixedDigits(value, decimals);
    QString intPart = text.section(QLatin1Char('.'), 0, 0);
    const QString fracPart = text.section(QLatin1Char('.'), 1);
    if (thousands)
        intPart = groupThousands(intPart);
    QString out = intPart;
    if (!fracPart.isEmpty())
        out += conversionSettings().decimalSeparator + fracPart;
    return out;
}
} // namespace

QString formatText(const QString &pattern, const std::vector<Value> &args)
{
    QString out;
    // Index of the argument the next specifier consumes; an explicit index such as %2: moves it,
    // and the specifiers after it carry on from there.
    size_t next = 0;
    for (int i = 0; i < pattern.size(); ++i) {
        const QChar c = pattern.at(i);
        if (c != QLatin1Char('%')) {
            out += c;
            continue;
        }
        // A lone '%' at the end of the pattern is a format error; '%%' is emitted as one percent
        // sign and consumes no argument.
        if (++i >= pattern.size())
            throw ScriptError(scriptMessage("Formato no válido: '%1'").arg(pattern));
        if (pattern.at(i) == QLatin1Char('%')) {
            out += QLatin1Char('%');
            continue;
        }
        // Returns -1 when no digit is present, so a missing number stays distinct from 0; it stops
        // consuming once n reaches 100000, and any digit left over then becomes the type letter
        // and fails as a bad format.
        auto readNumber = [&]() {
            int n = 0;
            bool any = false;
            while (i < pattern.size() && pattern.at(i).isDigit() && n < 100000) {
                n = n * 10 + pattern.at(i).digitValue();
                ++i;
                any = true;
            }
            return any ? n : -1;
        };
        // The first number is an argument index if a ':' follows, otherwise the width: %1:s reads
        // argument 1, %5s pads to width 5, and %:s with no digits resets to argument 0.
        int first = readNumber();
        if (i < pattern.size() && pattern.at(i) == QLatin1Char(':')) {
            next = size_t(std::max(first, 0));
            ++i;
            first = -1;
        }
        bool left = false;
        // '-' is accepted only before a width, so %-5d left-aligns while in %5-d the '-' becomes
        // the type letter and throws.
        if (first < 0 && i < pattern.size() && pattern.at(i) == QLatin1Char('-')) {
            left = true;
            ++i;
        }
        int width = first >= 0 ? first : readNumber();
        int precision = -1;
        // A '.' with no digits after it gives -1, the same as no precision at all.
        if (i < pattern.size() && pattern.at(i) == QLatin1Char('.')) {
            ++i;
            precision = readNumber();
        }
        if (i >= pattern.size())
            throw ScriptError(scriptMessage("Formato no válido: '%1'").arg(pattern));
        // Checked after parsing, so each specifier consumes exactly one argument and then advances
        // next.
        if (next >= args.size())
            throw ScriptError(scriptMessage("Faltan argumentos para el formato '%1'").arg(pattern));
        const Value &arg = args[next++];
        QString piece;
        // The type letter is case-insensitive.
        switch (pattern.at(i).toLower().unicode()) {
        case 'd':
        case 'u': {
            // Pads the magnitude to the precision and then adds the sign: -42 with %.5d gives
            // -00042.
            const qint64 v = arg.toInt();
            piece = QString::number(v < 0 ? -v : v);
            if (precision > 0)
                piece = piece.rightJustified(std::min(precision, 64), QLatin1Char('0'));
            if (v < 0)
                piece.prepend(QLatin1Char('-'));
            break;
        }
        case 'x':
            // The cast to an unsigned 64-bit value makes negatives print as their two's-complement
            // pattern: -1 gives sixteen F digits.
            piece = QString::number(quint64(arg.toInt()), 16).toUpper();
            if (precision > 0)
                piece = piece.rightJustified(std::min(precision, 64), QLatin1Char('0'));
            break;
        case 'f':
        case 'n':
        case 'm': {
            const double v = arg.toDouble();
            // With no precision the number gets 2 decimals; precision is capped at 18.
            const int decimals = precision >= 0 ? std::min(precision, 18) : 2;
            // n and m group thousands; f does not.
            piece = numberWithSeparators(v, decimals, pattern.at(i).toLower() != QLatin1Char('f'));
            // The minus is added only when a non-zero digit survives rounding, so -0.001 with %.2f
            // prints 0.00 instead of -0.00.
            if (v < 0 && piece.contains(QRegularExpression(QStringLiteral("[1-9]"))))
                piece.prepend(QLatin1Char('-'));
            break;
        }
        case 'e': {
            // Scientific form with 15 decimals by default; the '.' produced by QString::number is
            // swapped for the settings' decimal separator.
            piece = QString::number(arg.toDouble(), 'E', precision >= 0 ? std::min(precision, 18) : 15);
            piece.replace(QLatin1Char('.'), conversionSettings().decimalSeparator);
            break;
        }
        case 'g':
            // g ignores width-free precision and uses the shared float-to-text conversion.
            piece = floatToText(arg.toDouble());
            break;
        case 's':
            piece = arg.toString();
            // For s, precision is the maximum length: %.3s of 'abcdef' gives abc.
            if (precision >= 0)
                piece = piece.left(precision);
            break;
        case 'p':
            piece = QString::number(arg.toInt(), 16).toUpper().rightJustified(8, QLatin1Char('0'));
            break;
        default:
            throw ScriptError(scriptMessage("Formato no válido: '%1'").arg(pattern));
        }
        // Width is capped at 1024 and only pads with spaces; a piece longer than the width is
        // never truncated.
        width = std::min(width, 1024);
        if (width > piece.size())
            piece = left ? piece.leftJustified(width) : piece.rightJustified(width);
        out += piece;
    }
    return out;
}

QString formatFloat(const QString &pattern, double value)
{
    const ConversionSettings &settings = conversionSettings();
    // An empty pattern falls back to the default float text instead of the picture formatter.
    if (pattern.isEmpty())
        return floatToText(value);
    return parvela::text::formatFloat(pattern, value, {settings.decimalSeparator, settings.thousandSeparator});
}

QString formatDateTime(const QString &pattern, double days)
{
    // The day count is converted once; a value that gives no valid QDateTime throws before any
    // output is built.
    const QDateTime when = daysToDateTime(days);
    if (!when.isValid())
        throw ScriptError(scriptMessage("Fecha no válida"));
    const QDate date = when.date();
    const QTime time = when.time();
    const QLocale names = parvela::text::namesLocale();
    const ConversionSettings &settings = conversionSettings();
    QString out;
    // Tracks whether the previous token was an hour, so in hh:mm the m run means minutes while in
    // dd/mm it means month.
    bool lastWasHour = false;
    int i = 0;
    // Counts how many times the lowercase letter repeats from position i, so DD and dd are the
    // same run.
    auto run = [&](QChar c) {
        int n = 0;
        while (i + n < pattern.size() && pattern.at(i + n).toLower() == c)
            ++n;
        return n;
    };
    // Decided once for the whole pattern: any am/pm anywhere turns every h run into 12-hour form,
    // where 0 and 12 both print as 12.
    const bool twelveHour = pattern.contains(QLatin1String("am/pm"), Qt::CaseInsensitive);
    while (i < pattern.size()) {
        const QChar c = pattern.at(i);
        const QChar lc = c.toLower();
        // Quoted text is copied as it stands; an unclosed quote copies everything to the end of
        // the pattern.
        if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
            int j = i + 1;
            while (j < pattern.size() && pattern.at(j) != c)
                out += pattern.at(j++);
            i = j + 1;
            continue;
        }
        if (pattern.mid(i, 5).compare(QLatin1String("am/pm"), Qt::CaseInsensitive) == 0) {
            // Always lowercase am or pm, whatever the case of the marker in the pattern.
            out += time.hour() < 12 ? QStringLiteral("am") : QStringLiteral("pm");
            i += 5;
            continue;
        }
        const int n = run(lc);
        if (lc == QLatin1Char('d')) {
            // Five or more d letters print the whole short date by formatting it recursively with
            // the settings' short-date format.
            if (n == 1) out += QString::number(date.day());
            else if (n == 2) out += QString::number(date.day()).rightJustified(2, QLatin1Char('0'));
            else if (n == 3) out += names.dayName(date.dayOfWeek(), QLocale::ShortFormat);
            else if (n == 4) out += names.dayName(date.dayOfWeek(), QLocale::LongFormat);
            else out += formatDateTime(settings.shortDateFormat, days);
            i += n;
            lastWasHour = false;
        } else if (lc == QLatin1Char('m')) {
            // Only one or two m letters right after an hour become minutes; mmm and mmmm always
            // give month names.
            if (lastWasHour && n <= 2) {
                out += n == 1 ? QString::number(time.minute()) : QString::number(time.minute()).rightJustified(2, QLatin1Char('0'));
            } else if (n == 1) out += QString::number(date.month());
            else if (n == 2) out += QString::number(date.month()).rightJustified(2, QLatin1Char('0'));
            else if (n == 3) out += names.monthName(date.month(), QLocale::ShortFormat);
            else out += names.monthName(date.month(), QLocale::LongFormat);
            i += n;
            lastWasHour = false;
        } else if (lc == QLatin1Char('y')) {
            // y and yy print the last two digits padded, e.g. 2005 gives 05; three or more print
            // the full year padded to four digits.
            out += n <= 2 ? QString::number(date.year() % 100).rightJustified(2, QLatin1Char('0'))
                          : QString::number(date.year()).rightJustified(4, QLatin1Char('0'));
            i += n;
        } else if (lc == QLatin1Char('h')) {
            int hour = time.hour();
            if (twelveHour) {
                hour %= 12;
                if (hour == 0)
                    hour = 12;
            }
            out += n == 1 ? QString::number(hour) : QString::number(hour).rightJustified(2, QLatin1Char('0'));
            i += n;
            lastWasHour = true;
            // The continue skips the reset at the end of the loop, so lastWasHour stays true for
            // the token that follows the h run.
            continue;
        } else if (lc == QLatin1Char('n')) {
            out += n == 1 ? QString::number(time.minute()) : QString::number(time.minute()).rightJustified(2, QLatin1Char('0'));
            i += n;
        } else if (lc == QLatin1Char('s')) {
            out += n == 1 ? QString::number(time.second()) : QString::number(time.second()).rightJustified(2, QLatin1Char('0'));
            i += n;
            lastWasHour = false;
        } else if (lc == QLatin1Char('z')) {
            out += n >= 3 ? QString::number(time.msec()).rightJustified(3, QLatin1Char('0')) : QString::number(time.msec());
            i += n;
        } else if (lc == QLatin1Char('c') && n == 1) {
            // c prints the short date and adds the long time only when the time of day is not
            // midnight exactly.
            out += formatDateTime(settings.shortDateFormat, days);
            if (time.msecsSinceStartOfDay() != 0)
                out += QLatin1Char(' ') + formatDateTime(settings.longTimeFormat, days);
            i += 1;
        } else if (c == QLatin1Char('/')) {
            // Only '/' is mapped to the settings' date separator; other punctuation falls through
            // to the literal branch below.
            out += settings.dateSeparator;
            ++i;
        } else {
            out += c;
            ++i;
        }
        // Spaces and ':' keep lastWasHour as it was; any other character clears it: in h-m the '-'
        // clears it, so the m prints the month.
        if (lc != QLatin1Char(' ') && lc != QLatin1Char(':'))
            lastWasHour = lastWasHour && lc == QLatin1Char('h');
    }
    return out;
}

// Accepts three numbers split by any single non-digit, then an optional h:m or h:m:s; returns
// false and leaves days untouched on a failed match or an invalid date or time.
bool textToDateTime(const QString &text, double &days)
{
    static const QRegularExpression form(
        QStringLiteral("^\\s*(\\d{1,4})\\D(\\d{1,2})\\D(\\d{1,4})(?:\\s+(\\d{1,2}):(\\d{1,2})(?::(\\d{1,2}))?)?\\s*$"));
    const QRegularExpressionMatch m = form.match(text);
    if (!m.hasMatch())
        return false;
    int a = m.captured(1).toInt(), b = m.captured(2).toInt(), c = m.captured(3).toInt();
    int day, month, year;
    const QString order = conversionSettings().shortDateFormat.toLower();
    // A four-digit first number always means year, month, day, whatever the settings say.
    if (m.captured(1).size() == 4) {
        year = a; month = b; day = c;
    } else if (order.startsWith(QLatin1Char('m'))) {
        month = a; day = b; year = c;
    } else {
        day = a; month = b; year = c;
    }
    // Two-digit or shorter years pivot at 50: 1/2/49 gives 2049, 1/2/50 gives 1950, and 1/2/5
    // gives 2005.
    if (m.captured(3).size() <= 2 && m.captured(1).size() != 4)
        year += year < 50 ? 2000 : 1900;
    const QDate date(year, month, day);
    if (!date.isValid())
        return false;
    QTime time(0, 0);
    if (!m.captured(4).isEmpty()) {
        // An absent seconds group reads as 0, so 14:30 means 14:30:00; an out-of-range hour or
        // minute fails the whole parse.
        time = QTime(m.captured(4).toInt(), m.captured(5).toInt(), m.captured(6).toInt());
        if (!time.isValid())
            return false;
    }
    days = composeDays(date, time);
    return true;
}

} // namespace parvela::script
