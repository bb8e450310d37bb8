/*
 * Evaluates calculator input by recursive descent. sum handles + and -, product handles * and /,
 * factor handles unary minus and parentheses, and number reads the digits. Each level calls the
 * next, so * binds tighter than +. All levels share one position in the text, and a level that
 * fails gives nothing, which every level above passes on.
 */
#include "platform/text/Arithmetic.h"

#include <cmath>

namespace parvela::text {

namespace {

class Parser {
public:
    explicit Parser(const QString &text) : m_text(text) {}

    std::optional<double> parse()
    {
        const auto value = sum();
        skipSpaces();
        // The whole text must be used and the result must be finite: in "1 2" the "2" is left
        // unread, and a product that overflows to infinity also gives nothing.
        if (!value || m_pos != m_text.size() || !std::isfinite(*value))
            return std::nullopt;
        return value;
    }

private:
    void skipSpaces()
    {
        while (m_pos < m_text.size() && m_text[m_pos].isSpace())
            ++m_pos;
    }
    bool take(QChar c)
    {
        skipSpaces();
        if (m_pos < m_text.size() && m_text[m_pos] == c) {
            ++m_pos;
            return true;
        }
        return false;
    }
    std::optional<double> sum()
    {
        auto value = product();
        // The loop runs left to right, so "2 - 3 - 4" is (2 - 3) - 4 = -5, and it stops at the
        // first operand that fails.
        while (value) {
            if (take(QLatin1Char('+')))
                value = combine(value, product(), [](double a, double b) { return a + b; });
            else if (take(QLatin1Char('-')))
                value = combine(value, product(), [](double a, double b) { return a - b; });
            else
                break;
        }
        return value;
    }
    std::optional<double> product()
    {
        auto value = factor();
        while (value) {
            if (take(QLatin1Char('*'))) {
                value = combine(value, factor(), [](double a, double b) { return a * b; });
            } else if (take(QLatin1Char('/'))) {
                const auto divisor = factor();
                // A zero divisor fails the whole expression at once instead of giving infinity.
                if (!divisor || *divisor == 0)
                    return std::nullopt;
                value = *value / *divisor;
            } else {
                break;
            }
        }
        return value;
    }
    std::optional<double> factor()
    {
        // The recursion lets minus signs stack: "--2" is 2.
        if (take(QLatin1Char('-'))) {
            const auto value = factor();
            return value ? std::optional<double>(-*value) : std::nullopt;
        }
        if (take(QLatin1Char('('))) {
            const auto value = sum();
            return value && take(QLatin1Char(')')) ? value : std::nullopt;
        }
        return number();
    }
    std::optional<double> number()
    {
        skipSpaces();
        QString digits;
        while (m_pos < m_text.size() && (m_text[m_pos].isDigit() || m_text[m_pos] == QLatin1Char(',')
                                         || m_text[m_pos] == QLatin1Char('.')))
            digits += m_text[m_pos++];
        // Both separators become '.', so "1,5" is 1.5. A number with both, such as "1,000.5",
        // becomes "1.000.5" and fails, and so does an empty run of digits.
        digits.replace(QLatin1Char(','), QLatin1Char('.'));
        bool ok = false;
        const double value = digits.toDouble(&ok);
        return ok ? std::optional<double>(value) : std::nullopt;
    }
    template <typename Op>
    static std::optional<double> combine(std::optional<double> a, std::optional<double> b, Op op)
    {
        return a && b ? std::optional<double>(op(*a, *b)) : std::nullopt;
    }

    QString m_text;
    qsizetype m_pos = 0;
};

} // namespace

std::optional<double> evaluateArithmetic(const QString &expression)
{
    return Parser(expression).parse();
}

} // namespace parvela::text
