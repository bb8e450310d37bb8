#include "platform/system/LogCategories.h"

namespace parvela::log {

// Debug lines (routine cases worth a trace when looking into something) stay off unless a rule
// turns them on ("parvela.db.debug=true").
Q_LOGGING_CATEGORY(database, "parvela.db", QtInfoMsg)
Q_LOGGING_CATEGORY(files, "parvela.files", QtInfoMsg)
Q_LOGGING_CATEGORY(spelling, "parvela.spelling", QtInfoMsg)
Q_LOGGING_CATEGORY(reports, "parvela.reports", QtInfoMsg)
Q_LOGGING_CATEGORY(editing, "parvela.editing", QtInfoMsg)
Q_LOGGING_CATEGORY(schema, "parvela.schema", QtInfoMsg)
Q_LOGGING_CATEGORY(startup, "parvela.startup", QtInfoMsg)
Q_LOGGING_CATEGORY(windows, "parvela.windows", QtInfoMsg)

} // namespace parvela::log
