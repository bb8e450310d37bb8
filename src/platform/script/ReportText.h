#pragma once

#include <QString>
#include <functional>

namespace parvela::script {

class Script;

// A report text with its "[expression]" parts replaced by their values, computed by the report's
// script (so its globals, objects and "<ds."Field">" references are in scope). "[" inside quoted
// strings or nested brackets belongs to the expression. Throws ScriptError for a bad expression.
QString expandExpressions(Script &script, const QString &text);
// The same scan with the value of each expression (the text between the brackets) given by the caller.
QString expandExpressions(const QString &text, const std::function<QString(const QString &expression)> &evaluate);

} // namespace parvela::script
