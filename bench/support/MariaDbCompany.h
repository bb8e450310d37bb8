#pragma once

#include "platform/db/ConnectionSpec.h"

namespace parvela::bench {

// Whether PARVELA_TEST_MARIADB names a server (make bench starts one).
bool hasMariaDbServer();

// The database bench_company_N on the server named by PARVELA_TEST_MARIADB, holding the company
// of N entries (loadMariaDbCompany): made anew the first time a run asks for it, then kept for
// the rest of the run. makingMs, when given, is set to how long making it took, when it was made.
db::ConnectionSpec mariaDbCompany(int entries, double *makingMs = nullptr);

} // namespace parvela::bench
