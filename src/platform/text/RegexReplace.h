#pragma once

#include <QString>

namespace parvela::text {

// Every match of the pattern (compared without regard to case) replaced by the replacement, taken
// literally: "\1" in it stays "\1". An invalid pattern leaves the input as it is.
QString regexReplaceAll(const QString &input, const QString &pattern, const QString &replacement);

} // namespace parvela::text
