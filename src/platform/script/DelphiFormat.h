#pragma once

#include "platform/script/ScriptValue.h"

#include <QString>

namespace parvela::script {

// Format(pattern, [args]): %[index:][-][width][.precision]type with d u e f g n m p s x and %%.
QString formatText(const QString &pattern, const std::vector<Value> &args);
// FormatFloat: "#,##0.00", "0.###", sections "positive;negative;zero", quoted literals.
QString formatFloat(const QString &pattern, double value);
// FormatDateTime: d dd ddd dddd m mm mmm mmmm yy yyyy h hh n nn s ss z zzz am/pm c, "/" and ":"
// as the separators of the settings, quoted literals.
QString formatDateTime(const QString &pattern, double days);
// StrToDate / StrToDateTime after the short date order of the settings; false when invalid.
bool textToDateTime(const QString &text, double &days);

} // namespace parvela::script
