#pragma once

#include <QString>
#include <optional>

// A decimal number for the calculator: up to 18 significant digits held exactly, so that 0.1 + 0.2
// is 0.3. Results with more digits are rounded half away from zero; results too large to hold (more
// than 18 integer digits), too small to hold (below 10^-99) and division by zero have no value.
class CalcDecimal {
public:
    static constexpr int Digits = 18;

    CalcDecimal() = default;
    static CalcDecimal fromInt(long long value);
    // "123.45", "-0.5": digits with an optional sign and one '.'; nothing for anything else.
    static std::optional<CalcDecimal> parse(const QString &text);
    static std::optional<CalcDecimal> fromDouble(double value);

    bool isZero() const { return m_mantissa == 0; }
    bool isNegative() const { return m_mantissa < 0; }
    CalcDecimal negated() const;
    double toDouble() const;
    // Nothing for a negative number.
    std::optional<CalcDecimal> squareRoot() const;
    // The value with at most `significant` significant digits, no trailing zeros, and the given
    // decimal separator.
    QString toText(QChar separator, int significant = 16) const;
    // The value as the calculator's display shows it: toText's 16 digits, and for a value below
    // 10^-9, whose zeros would push its digits out of sight, the digits with an exponent ("1,5E-12").
    QString toShownText(QChar separator) const;

    friend std::optional<CalcDecimal> operator+(const CalcDecimal &a, const CalcDecimal &b);
    friend std::optional<CalcDecimal> operator-(const CalcDecimal &a, const CalcDecimal &b);
    friend std::optional<CalcDecimal> operator*(const CalcDecimal &a, const CalcDecimal &b);
    friend std::optional<CalcDecimal> operator/(const CalcDecimal &a, const CalcDecimal &b);
    bool operator==(const CalcDecimal &other) const = default;

private:
    __extension__ typedef __int128 Wide;
    CalcDecimal(Wide mantissa, int scale) : m_mantissa(mantissa), m_scale(scale) {}
    // Rounds to `Digits` significant digits and drops trailing zeros; nothing when too large or too small.
    static std::optional<CalcDecimal> normalized(Wide mantissa, int scale);
    // Digits before the separator; negative for a number below 0.1 (-2 for 0.000x).
    int integerDigits() const;
    // The mantissa at another scale, rounded when the scale is smaller.
    Wide mantissaAt(int scale) const;
    CalcDecimal rounded(int significant) const;

    Wide m_mantissa = 0;   // value = mantissa / 10^scale
    int m_scale = 0;
};
