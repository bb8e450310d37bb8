#pragma once

#include <QLoggingCategory>

// The named logging categories of failures that are not shown to the person: each such failure
// leaves a line here instead of vanishing. Turn one on or off with QT_LOGGING_RULES
// (for example "parvela.db.warning=false").
namespace parvela::log {

Q_DECLARE_LOGGING_CATEGORY(database)   // connections, statements, background queries
Q_DECLARE_LOGGING_CATEGORY(files)      // files read or written for the person
Q_DECLARE_LOGGING_CATEGORY(spelling)   // dictionaries and the spell checker
Q_DECLARE_LOGGING_CATEGORY(reports)    // report preparation, preview and export
Q_DECLARE_LOGGING_CATEGORY(editing)    // editors bound to records
Q_DECLARE_LOGGING_CATEGORY(schema)     // user fields and other changes of the tables
Q_DECLARE_LOGGING_CATEGORY(startup)    // start-up and shut-down
Q_DECLARE_LOGGING_CATEGORY(windows)    // failures a window's action did not foresee (they are shown too)

} // namespace parvela::log
