#include "platform/system/LogCategories.h"

namespace parvela::log {

Q_LOGGING_CATEGORY(database, "parvela.db")
Q_LOGGING_CATEGORY(files, "parvela.files")
Q_LOGGING_CATEGORY(spelling, "parvela.spelling")
Q_LOGGING_CATEGORY(reports, "parvela.reports")
Q_LOGGING_CATEGORY(editing, "parvela.editing")
Q_LOGGING_CATEGORY(schema, "parvela.schema")
Q_LOGGING_CATEGORY(startup, "parvela.startup")
Q_LOGGING_CATEGORY(windows, "parvela.windows")

} // namespace parvela::log
