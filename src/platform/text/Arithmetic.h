#pragma once

#include <QString>
#include <optional>

namespace parvela::text {

// The value of an arithmetic expression as a calculator editor takes it: numbers (with "," or "."
// as decimal separator), + - * /, unary minus and parentheses. Nothing for an expression that
// cannot be read or divides by zero.
std::optional<double> evaluateArithmetic(const QString &expression);

} // namespace parvela::text
