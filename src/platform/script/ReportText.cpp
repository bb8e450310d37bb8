/*
 * Replaces each bracketed expression of a report text with the evaluator's result for it and
 * copies all other text unchanged. closingBracket finds the matching "]" by counting nesting depth
 * and skipping anything inside single quotes. The Script overload hands each expression to
 * Script::evaluate.
 */
#include "platform/script/ReportText.h"

#include "platform/script/Script.h"

namespace parvela::script {

namespace {
// The index just past the "]" that closes the "[" at start, or -1.
int closingBracket(const QString &text, int start)
{
    int depth = 0;
    QChar quote;
    for (int i = start; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
        } else if (c == QLatin1Char('\'')) {
            quote = c;
        } else if (c == QLatin1Char('[')) {
            ++depth;
        } else if (c == QLatin1Char(']') && --depth == 0) {
            return i + 1;
        }
    }
    return -1;
}
} // namespace

QString expandExpressions(Script &script, const QString &text)
{
    return expandExpressions(text, [&script](const QString &expression) { return script.evaluate(expression).toString(); });
}

QString expandExpressions(const QString &text, const std::function<QString(const QString &expression)> &evaluate)
{
    QString out;
    int i = 0;
    while (i < text.size()) {
        const int open = text.indexOf(QLatin1Char('['), i);
        if (open < 0) {
            out += text.mid(i);
            break;
        }
        // With no matching "]", the rest of the text from i onward is copied literally and the
        // scan stops.
        const int close = closingBracket(text, open);
        if (close < 0) {
            out += text.mid(i);
            break;
        }
        out += text.mid(i, open - i);
        // close is one past "]", so the inner length is close - open - 2. For "x[1+2]y", open is 1
        // and close is 6, so mid(2, 3) gives "1+2".
        out += evaluate(text.mid(open + 1, close - open - 2));
        i = close;
    }
    return out;
}

} // namespace parvela::script
