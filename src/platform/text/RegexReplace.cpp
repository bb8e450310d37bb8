#include "platform/text/RegexReplace.h"

#include <QRegularExpression>

namespace parvela::text {

// Builds the result by copying the text between matches and appending the replacement as plain
// text in each match's place, so capture references are never expanded.
QString regexReplaceAll(const QString &input, const QString &pattern, const QString &replacement)
{
    const QRegularExpression expression(pattern, QRegularExpression::CaseInsensitiveOption);
    if (!expression.isValid())
        return input;
    QString result;
    qsizetype copied = 0;
    auto matches = expression.globalMatch(input);
    while (matches.hasNext()) {
        const QRegularExpressionMatch match = matches.next();
        // Example: input "aXbx" with pattern "x" copies "a", adds the replacement, copies "b",
        // adds it again, and copies the empty rest.
        result += QStringView(input).mid(copied, match.capturedStart() - copied);
        result += replacement;
        copied = match.capturedEnd();
    }
    result += QStringView(input).mid(copied);
    return result;
}

} // namespace parvela::text
