#include "tools/CalcDecimal.h"

#include <cmath>

namespace {

__extension__ typedef __int128 Wide;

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

// The largest integer part the calculator shows.
constexpr int MaxIntegerDigits = CalcDecimal::Digits;
constexpr int MaxScale = 60;

} // namespace

CalcDecimal CalcDecimal::fromInt(long long value)
{
    return *normalized(value, 0);
}

std::optional<CalcDecimal> CalcDecimal::normalized(Wide mantissa, int scale)
{
    // Too many significant digits: round away the last ones.
    int excess = digitCount(mantissa) - Digits;
    while (excess > 0 && scale > 0) {
        const Wide rest = mantissa % 10;
        mantissa /= 10;
        if (rest >= 5)
            ++mantissa;
        else if (rest <= -5)
            --mantissa;
        --scale;
        --excess;
    }
    while (scale > MaxScale) {
        mantissa /= 10;
        --scale;
    }
    while (scale > 0 && mantissa % 10 == 0) {
        mantissa /= 10;
        --scale;
    }
    if (mantissa == 0)
        scale = 0;
    while (scale < 0) {
        mantissa *= 10;
        ++scale;
    }
    if (digitCount(mantissa) - scale > MaxIntegerDigits)
        return std::nullopt;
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
    return parse(QString::number(value, 'f', 17).left(40));
}

CalcDecimal CalcDecimal::negated() const
{
    return CalcDecimal(-m_mantissa, m_scale);
}

double CalcDecimal::toDouble() const
{
    return double(m_mantissa) / std::pow(10.0, m_scale);
}

QString CalcDecimal::toText(QChar separator, int significant) const
{
    CalcDecimal shown = *this;
    const int excess = digitCount(m_mantissa) - significant;
    if (excess > 0 && m_scale > 0) {
        const int drop = std::min(excess, m_scale);
        const Wide unit = power10(drop);
        Wide kept = m_mantissa / unit;
        const Wide rest = m_mantissa % unit;
        if (rest * 2 >= unit)
            ++kept;
        else if (rest * 2 <= -unit)
            --kept;
        shown = normalized(kept, m_scale - drop).value_or(*this);
    }
    Wide magnitude = shown.m_mantissa < 0 ? -shown.m_mantissa : shown.m_mantissa;
    QString digits;
    do {
        digits.prepend(QChar(u'0' + int(magnitude % 10)));
        magnitude /= 10;
    } while (magnitude != 0);
    if (shown.m_scale > 0) {
        if (digits.size() <= shown.m_scale)
            digits = QString(shown.m_scale - digits.size() + 1, QLatin1Char('0')) + digits;
        digits.insert(digits.size() - shown.m_scale, separator);
    }
    return shown.m_mantissa < 0 ? QLatin1Char('-') + digits : digits;
}

std::optional<CalcDecimal> operator+(const CalcDecimal &a, const CalcDecimal &b)
{
    const int scale = std::max(a.m_scale, b.m_scale);
    return CalcDecimal::normalized(a.m_mantissa * power10(scale - a.m_scale) + b.m_mantissa * power10(scale - b.m_scale),
                                   scale);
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
    // Long division: digits of the quotient until it holds one more than is kept, for rounding.
    Wide quotient = dividend / divisor;
    Wide rest = dividend % divisor;
    int scale = a.m_scale - b.m_scale;
    while (rest != 0 && (digitCount(quotient) <= CalcDecimal::Digits || scale < 0) && scale < MaxScale) {
        rest *= 10;
        quotient = quotient * 10 + rest / divisor;
        rest %= divisor;
        ++scale;
    }
    return CalcDecimal::normalized(negative ? -quotient : quotient, scale);
}
