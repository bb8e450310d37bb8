#pragma once

#include "tools/CalcDecimal.h"

#include <QString>

// The calculator keypad's arithmetic, as a pocket calculator does it: each operator works on the
// result so far and the number entered (2 + 3 × 4 = gives 20); "=" repeats the last operation;
// % takes a percentage of the first number for + and −, and divides by 100 for × and ÷; an error
// (division by zero, a root of a negative number, a number too large or too small) stays until C or CE.
class CalculatorEngine {
public:
    enum Key {
        Digit0, Digit1, Digit2, Digit3, Digit4, Digit5, Digit6, Digit7, Digit8, Digit9,
        Point, Sign, Add, Subtract, Multiply, Divide, Equals, Percent, SquareRoot, Inverse,
        Back, ClearEntry, Clear, MemoryClear, MemoryRecall, MemoryStore, MemoryAdd,
    };

    explicit CalculatorEngine(QChar separator = QLatin1Char(','));

    void press(Key key);
    // The keys of a typed text: digits, the separator ('.' or ','), + - * / = % and spaces; false
    // at the first character that is no key.
    bool type(const QString &keys);

    QString display() const;
    bool hasError() const { return m_error; }
    bool hasMemory() const { return !m_memory.isZero(); }
    CalcDecimal value() const;

private:
    void digit(int value);
    void operation(Key op);
    void equals();
    void apply(const std::optional<CalcDecimal> &result);
    std::optional<CalcDecimal> compute(const CalcDecimal &a, Key op, const CalcDecimal &b) const;
    void showValue(const CalcDecimal &value);

    QChar m_separator;
    QString m_entry = QStringLiteral("0");   // what is being typed, with '.' as separator
    bool m_typing = false;                    // digits typed since the last operation
    CalcDecimal m_accumulator;
    Key m_pending = Equals;                   // Equals: no operation pending
    Key m_lastOperation = Equals;
    CalcDecimal m_lastOperand;
    CalcDecimal m_memory;
    bool m_error = false;
};
