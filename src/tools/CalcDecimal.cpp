#include "tools/CalcDecimal.h"

#include <cmath>

namespace {

__extension__ typedef __int128 Wide;

// Digits an __int128 holds whatever they are (its largest value is about 1.7 * 10^38).
constexpr int WideDigits = 38;

Wide power10(int exponent)
{
    Wide value = 1;
    for (int i = 0; i < exponent; ++i)
        value *= 10;
    return value;
}

int digitCount(Wide value)
{
    if (value < 0)
        value = -value;
    int count = 0;
    while (value != 0) {
        value /= 10;
        ++count;
    }
    return count;
}

// The value without its last `digits` digits, rounded half away from zero.
Wide roundOff(Wide value, int digits)
{
    if (digits <= 0)
        return value;
    if (digits > digitCount(value))
        return 0;
    const Wide unit = power10(digits);
    Wide kept = value / unit;
    const Wide rest = value % unit;
    if (rest * 2 >= unit)
        ++kept;
    else if (rest * 2 <= -unit)
        --kept;
    return kept;
}

QString digitsOf(Wide value)
{
    if (value < 0)
        value = -value;
    QString digits;
    do {
        digits.prepend(QChar(u'0' + int(value % 10)));
        value /= 10;
    } while (value != 0);
    return digits;
}

// The largest integer part the calculator holds, and the smallest fraction (10^-MaxScale).
constexpr int MaxIntegerDigits = CalcDecimal::Digits;
constexpr int MaxScale = 99;
// Two numbers are added at a scale that keeps this many digits below the larger one's first digit:
// every digit of an 18-digit sum, and a sum that still fits the wide integer.
constexpr int AlignedDigits = WideDigits - 2;
// Below 10^-9 the display shows an exponent.
constexpr int LeastPlainIntegerDigits = -8;
constexpr int ShownDigits = 16;

} // namespace

CalcDecimal CalcDecimal::fromInt(long long value)
{
    return *normalized(value, 0);
}

std::optional<CalcDecimal> CalcDecimal::normalized(Wide mantissa, int scale)
{
    const int excess = digitCount(mantissa) - Digits;
    if (excess > 0 && scale > 0) {
        const int drop = std::min(excess, scale);
        mantissa = roundOff(mantissa, drop);
        scale -= drop;
    }
    while (scale > 0 && mantissa % 10 == 0) {
        mantissa /= 10;
        --scale;
    }
    if (mantissa == 0)
        return CalcDecimal();
    if (scale > MaxScale || digitCount(mantissa) - scale > MaxIntegerDigits)
        return std::nullopt;
    while (scale < 0) {   // at most MaxIntegerDigits digits, checked above
        mantissa *= 10;
        ++scale;
    }
    return CalcDecimal(mantissa, scale);
}

std::optional<CalcDecimal> CalcDecimal::parse(const QString &text)
{
    Wide mantissa = 0;
    int scale = 0;
    bool negative = false, point = false, digits = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (i == 0 && (c == QLatin1Char('-') || c == QLatin1Char('+'))) {
            negative = c == QLatin1Char('-');
        } else if (c == QLatin1Char('.') && !point) {
            point = true;
        } else if (c.isDigit() && c.unicode() < 128) {
            digits = true;
            if (digitCount(mantissa) >= Digits + 2)
                return std::nullopt;
            mantissa = mantissa * 10 + (c.unicode() - '0');
            if (point)
                ++scale;
        } else {
            return std::nullopt;
        }
    }
    if (!digits)
        return std::nullopt;
    return normalized(negative ? -mantissa : mantissa, scale);
}

std::optional<CalcDecimal> CalcDecimal::fromDouble(double value)
{
    if (!std::isfinite(value))
        return std::nullopt;
    // "d.ddddddddddddddddde±x": every digit a double holds, then the exponent.
    const QString text = QString::number(value, 'e', 16);
    const qsizetype e = text.indexOf(QLatin1Char('e'));
    const auto mantissa = parse(text.left(e));
    if (!mantissa)
        return std::nullopt;
    const int exponent = text.mid(e + 1).toInt();
    return normalized(mantissa->m_mantissa, mantissa->m_scale - exponent);
}

CalcDecimal CalcDecimal::negated() const
{
    return CalcDecimal(-m_mantissa, m_scale);
}

double CalcDecimal::toDouble() const
{
    return double(m_mantissa) / std::pow(10.0, m_scale);
}

std::optional<CalcDecimal> CalcDecimal::squareRoot() const
{
    if (isNegative())
        return std::nullopt;
    if (isZero())
        return CalcDecimal();
    // The double's root is right to about 16 digits; one Newton step, x = (x + v / x) / 2, in
    // decimals makes it right to the digits held.
    std::optional<CalcDecimal> root = fromDouble(std::sqrt(toDouble()));
    if (!root || root->isZero())
        return std::nullopt;
    const std::optional<CalcDecimal> quotient = *this / *root;
    const std::optional<CalcDecimal> sum = quotient ? *quotient + *root : quotient;
    return sum ? *sum / fromInt(2) : sum;
}

int CalcDecimal::integerDigits() const
{
    return digitCount(m_mantissa) - m_scale;
}

CalcDecimal::Wide CalcDecimal::mantissaAt(int scale) const
{
    return scale >= m_scale ? m_mantissa * power10(scale - m_scale) : roundOff(m_mantissa, m_scale - scale);
}

CalcDecimal CalcDecimal::rounded(int significant) const
{
    const int drop = std::min(digitCount(m_mantissa) - significant, m_scale);
    if (drop <= 0)
        return *this;
    return normalized(roundOff(m_mantissa, drop), m_scale - drop).value_or(*this);
}

QString CalcDecimal::toText(QChar separator, int significant) const
{
    const CalcDecimal shown = rounded(significant);
    QString digits = digitsOf(shown.m_mantissa);
    if (shown.m_scale > 0) {
        if (digits.size() <= shown.m_scale)
            digits = QString(shown.m_scale - digits.size() + 1, QLatin1Char('0')) + digits;
        digits.insert(digits.size() - shown.m_scale, separator);
    }
    return shown.m_mantissa < 0 ? QLatin1Char('-') + digits : digits;
}

QString CalcDecimal::toShownText(QChar separator) const
{
    if (isZero() || integerDigits() >= LeastPlainIntegerDigits)
        return toText(separator, ShownDigits);
    const CalcDecimal shown = rounded(ShownDigits);
    const QString digits = digitsOf(shown.m_mantissa);
    QString text = digits.left(1);
    if (digits.size() > 1)
        text += separator + digits.mid(1);
    text += QStringLiteral("E") + QString::number(shown.integerDigits() - 1);
    return shown.isNegative() ? QLatin1Char('-') + text : text;
}

std::optional<CalcDecimal> operator+(const CalcDecimal &a, const CalcDecimal &b)
{
    // Digits of the smaller number far below the larger one's cannot change the sum's 18 digits.
    const int top = std::max(a.integerDigits(), b.integerDigits());
    const int scale = std::min(std::max(a.m_scale, b.m_scale), AlignedDigits - top);
    return CalcDecimal::normalized(a.mantissaAt(scale) + b.mantissaAt(scale), scale);
}

std::optional<CalcDecimal> operator-(const CalcDecimal &a, const CalcDecimal &b)
{
    return a + b.negated();
}

std::optional<CalcDecimal> operator*(const CalcDecimal &a, const CalcDecimal &b)
{
    return CalcDecimal::normalized(a.m_mantissa * b.m_mantissa, a.m_scale + b.m_scale);
}

std::optional<CalcDecimal> operator/(const CalcDecimal &a, const CalcDecimal &b)
{
    if (b.m_mantissa == 0)
        return std::nullopt;
    const bool negative = (a.m_mantissa < 0) != (b.m_mantissa < 0);
    const Wide dividend = a.m_mantissa < 0 ? -a.m_mantissa : a.m_mantissa;
    const Wide divisor = b.m_mantissa < 0 ? -b.m_mantissa : b.m_mantissa;
    // Long division: digits of the quotient until its integer part is whole and it holds one digit
    // more than is kept, for rounding.
    Wide quotient = dividend / divisor;
    Wide rest = dividend % divisor;
    int scale = a.m_scale - b.m_scale;
    while (rest != 0 && (digitCount(quotient) <= CalcDecimal::Digits || scale < 0)) {
        if (quotient != 0 && digitCount(quotient) - scale > MaxIntegerDigits)
            return std::nullopt;
        rest *= 10;
        quotient = quotient * 10 + rest / divisor;
        rest %= divisor;
        ++scale;
    }
    return CalcDecimal::normalized(negative ? -quotient : quotient, scale);
}
