/*
 * Drives a pocket-calculator model over CalcDecimal: press takes one key at a time, and type turns
 * a string of characters into key presses. The entry is held as text with '.' as its separator,
 * and a pending operator and an accumulator carry the left operand between keys. Every result is
 * written back into the entry as text, so value() reparses the entry each time. A result with no
 * value sets an error state in which every key but C and CE is ignored.
 */
#include "tools/CalculatorEngine.h"

namespace {

// This caps typed digits to match the 16 digits the display shows; the sign and the point do not
// count.
constexpr int MaxTypedDigits = 16;

bool isOperation(CalculatorEngine::Key key)
{
    return key == CalculatorEngine::Add || key == CalculatorEngine::Subtract || key == CalculatorEngine::Multiply
        || key == CalculatorEngine::Divide;
}

} // namespace

CalculatorEngine::CalculatorEngine(QChar separator) : m_separator(separator)
{
}

CalcDecimal CalculatorEngine::value() const
{
    // An entry that does not parse reads as zero.
    return CalcDecimal::parse(m_entry).value_or(CalcDecimal());
}

QString CalculatorEngine::display() const
{
    if (m_error)
        return QStringLiteral("Error");
    if (m_typing) {
        QString shown = m_entry;
        // While typing, the entry is shown exactly as typed with the chosen separator, so "3."
        // stays "3.".
        return shown.replace(QLatin1Char('.'), m_separator);
    }
    return value().toShownText(m_separator);
}

void CalculatorEngine::showValue(const CalcDecimal &value)
{
    // The result is stored with 18 significant digits so later arithmetic keeps full precision;
    // display() rounds it to 16 only when it is shown.
    m_entry = value.toText(QLatin1Char('.'), CalcDecimal::Digits);
    m_typing = false;
}

void CalculatorEngine::apply(const std::optional<CalcDecimal> &result)
{
    if (!result) {
        m_error = true;
        return;
    }
    showValue(*result);
}

void CalculatorEngine::press(Key key)
{
    if (m_error && key != Clear && key != ClearEntry)
        return;
    // Keys up to Digit9 are the digits themselves, passed on as their int value.
    if (key <= Digit9) {
        digit(int(key));
        return;
    }
    switch (key) {
    case Point:
        if (!m_typing) {
            m_entry = QStringLiteral("0");
            m_typing = true;
        }
        if (!m_entry.contains(QLatin1Char('.')))
            m_entry += QLatin1Char('.');
        break;
    case Sign:
        // Sign edits the entry text even after a result and leaves a plain 0 unsigned. It does not
        // start typing, so a digit pressed next replaces the signed value.
        if (m_entry != QLatin1String("0"))
            m_entry = m_entry.startsWith(QLatin1Char('-')) ? m_entry.mid(1) : QLatin1Char('-') + m_entry;
        break;
    case Add:
    case Subtract:
    case Multiply:
    case Divide:
        operation(key);
        break;
    case Equals:
        equals();
        break;
    case Percent:
        // With + or - pending, % takes that percent of the accumulator: 200 + 10 % makes the entry
        // 200 * 10 / 100 = 20, and = then gives 220. Otherwise it divides the entry by 100.
        if (m_pending == Add || m_pending == Subtract) {
            const std::optional<CalcDecimal> product = m_accumulator * value();
            apply(product ? *product / CalcDecimal::fromInt(100) : product);
        } else
            apply(value() / CalcDecimal::fromInt(100));
        break;
    case SquareRoot:
        apply(value().squareRoot());
        break;
    case Inverse:
        apply(CalcDecimal::fromInt(1) / value());
        break;
    case Back:
        // Back only edits a number being typed. Removing the digit from "-5" would leave "-",
        // which becomes "0".
        if (m_typing) {
            m_entry.chop(1);
            if (m_entry.isEmpty() || m_entry == QLatin1String("-"))
                m_entry = QStringLiteral("0");
        }
        break;
    case ClearEntry:
        m_error = false;
        m_entry = QStringLiteral("0");
        m_typing = false;
        break;
    case Clear: {
        const CalcDecimal memory = m_memory;   // C clears everything but the memory
        *this = CalculatorEngine(m_separator);
        m_memory = memory;
        break;
    }
    case MemoryClear:
        m_memory = CalcDecimal();
        break;
    case MemoryRecall:
        showValue(m_memory);
        break;
    case MemoryStore:
        m_memory = value();
        // Storing ends typing, so the next digit starts a new entry.
        m_typing = false;
        break;
    case MemoryAdd:
        // A sum too large to hold leaves the memory as it was and sets the error state.
        if (const auto sum = m_memory + value())
            m_memory = *sum;
        else
            m_error = true;
        m_typing = false;
        break;
    default:
        break;
    }
}

void CalculatorEngine::digit(int value)
{
    if (!m_typing) {
        m_entry = QStringLiteral("0");
        m_typing = true;
    }
    int digits = 0;
    // Only digits count, so "-0.12" counts 3.
    for (const QChar c : m_entry)
        digits += c.isDigit() ? 1 : 0;
    if (digits >= MaxTypedDigits)
        return;
    // A lone "0" gives way to the digit and "-0" keeps its sign, so pressing 5 gives "5" or "-5".
    // "0." is not replaced and becomes "0.5".
    if (m_entry == QLatin1String("0"))
        m_entry.clear();
    else if (m_entry == QLatin1String("-0"))
        m_entry = QStringLiteral("-");
    m_entry += QChar(u'0' + value);
}

void CalculatorEngine::operation(Key op)
{
    // Chained operators compute as they go, left to right without precedence: 2 + 3 * computes 5
    // before * becomes pending.
    if (isOperation(m_pending) && m_typing) {
        const std::optional<CalcDecimal> result = compute(m_accumulator, m_pending, value());
        apply(result);
        // On failure the error shows and the earlier operator stays pending.
        if (!result)
            return;
        m_accumulator = *result;
    } else if (!isOperation(m_pending)) {
        // With no operator pending, as after =, the entry becomes the left operand.
        m_accumulator = value();
    }   // otherwise the operator pressed replaces the one pending
    m_pending = op;
    m_typing = false;
}

void CalculatorEngine::equals()
{
    if (isOperation(m_pending)) {
        // The operator and right operand are kept so that a repeated = can reapply them.
        m_lastOperation = m_pending;
        m_lastOperand = value();
        // Equals is not an operation, so the next = takes the repeat branch.
        m_pending = Equals;
        const std::optional<CalcDecimal> result = compute(m_accumulator, m_lastOperation, m_lastOperand);
        apply(result);
        if (result)
            m_accumulator = *result;
    } else if (isOperation(m_lastOperation)) {
        // "=" again repeats the last operation on the result.
        const std::optional<CalcDecimal> result = compute(value(), m_lastOperation, m_lastOperand);
        apply(result);
        if (result)
            m_accumulator = *result;
    } else {
        m_typing = false;
    }
}

std::optional<CalcDecimal> CalculatorEngine::compute(const CalcDecimal &a, Key op, const CalcDecimal &b) const
{
    switch (op) {
    case Add: return a + b;
    case Subtract: return a - b;
    case Multiply: return a * b;
    case Divide: return a / b;
    // Any other key gives back the right operand unchanged.
    default: return b;
    }
}

bool CalculatorEngine::type(const QString &keys)
{
    // Both '.' and ',' mean the point, whatever separator is displayed, and spaces are skipped. At
    // the first character that maps to no key it returns false, after the keys before it have
    // already been pressed.
    for (const QChar c : keys) {
        if (c.isDigit() && c.unicode() < 128)
            press(Key(c.unicode() - '0'));
        else if (c == QLatin1Char('.') || c == QLatin1Char(','))
            press(Point);
        else if (c == QLatin1Char('+'))
            press(Add);
        else if (c == QLatin1Char('-'))
            press(Subtract);
        else if (c == QLatin1Char('*'))
            press(Multiply);
        else if (c == QLatin1Char('/'))
            press(Divide);
        else if (c == QLatin1Char('='))
            press(Equals);
        else if (c == QLatin1Char('%'))
            press(Percent);
        else if (c != QLatin1Char(' '))
            return false;
    }
    return true;
}
