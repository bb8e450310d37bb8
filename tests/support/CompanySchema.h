#pragma once

#include "platform/db/Database.h"

namespace parvela::testing {

// Creates the company tables in an empty database and fills them with the delivered rows, from
// data/schema/ of the source tree in the database's own dialect (sqlite.sql or mariadb.sql, then
// seed.sql). Use it on a ScratchDatabase:
//     ScratchDatabase scratch(currentBackEnd(), "tag");
//     loadCompanySchema(scratch.database());
// The database is then at schema version 0: the upgrade scripts have not run.
void loadCompanySchema(db::Database &database);

} // namespace parvela::testing
