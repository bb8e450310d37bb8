#pragma once

#include <QStringList>

namespace parvela::db {

// Splits a script into its statements at ";" outside quotes and comments ("--" to the end of the
// line, "/* */"). The last statement counts even without a closing ";". Blank statements are dropped.
QStringList splitStatements(const QString &script);

} // namespace parvela::db
