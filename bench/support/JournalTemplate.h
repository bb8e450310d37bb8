#pragma once

#include "platform/report/TemplateXml.h"

namespace parvela::db {
class Database;
}

namespace parvela::bench {

// The delivered journal report template in Spanish, its text marks resolved as the build resolves
// them: as XML, and read.
QByteArray journalTemplateXml();
report::TemplateNode journalTemplate();

// The bytes of the journal's columns the report shows, as the journal holds them: texts in UTF-8,
// numbers in 8.
double journalReportRowBytes(db::Database &database);

// The journal entries the report benchmarks make (PARVELA_BENCH_REPORT_ENTRIES, else 10^5).
int reportEntries();

} // namespace parvela::bench
