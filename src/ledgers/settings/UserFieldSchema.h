#pragma once

#include "core/UserFieldDefinitions.h"

#include <QString>
#include <QStringList>
#include <QVariant>
#include "platform/system/ShownFailure.h"

namespace parvela::db {
class Database;
class Dialect;
}

// Changes to the user-defined fields. Adding a definition adds its column first and writes the
// row only when the column is there; deleting one drops the column (when it is still there) and then the row. Names are identifiers
// checked before any statement, so neither can reach SQL as anything else.
namespace userfields {

// A refusal the user reads as it is (already translated), nothing having been written.
class FieldRefused : public parvela::system::ShownFailure {
public:
    using ShownFailure::ShownFailure;
};

// The seven kinds, in the order the grid offers them.
QStringList fieldKinds();
// [A-Za-z_][A-Za-z0-9_]{0,63}
bool isIdentifier(const QString &name);
// The column type of a kind on the engine; empty for a text that is none of the seven.
QString columnType(const QString &kind, const parvela::db::Dialect &dialect);
// The tables a field may be added to: those of the ledger windows (journal, periodic entries,
// accounts, third parties, usual concepts) that the database has, in the order the connection
// gives them.
QStringList ledgerTables(parvela::db::Database &database);

// Adds the column and then writes the row; returns the new ID_CAMPOS. Refuses (FieldRefused) an
// empty table, name, kind or caption, a name that is no identifier, a table not offered, and a
// column the table already has in any letter case ("T.C ya existe."). A database refusal is
// thrown as parvela::db::DbError, and then nothing is stored: on SQLite both statements share one
// transaction; on MariaDB, whose ALTER commits at once, a refused row drops the column again. On
// MariaDB the ALTER waits for other sessions with the window answering (runSchemaChange): the
// person may stop waiting, and then nothing is stored either (FieldRefused).
QVariant addField(parvela::db::Database &database, const FieldDefinition &field);
// Stores the caption, the disabled mark and the values of a stored definition; no table changes.
void updateField(parvela::db::Database &database, const FieldDefinition &field);
// Drops the column when its table still has it (on MariaDB as addField adds it), then removes the row.
void deleteField(parvela::db::Database &database, const FieldDefinition &field);

// What the user meets before a change: the changes are written at once; on MariaDB they cannot be
// taken back.
QString immediateChangeNotice(const parvela::db::Dialect &dialect);

} // namespace userfields
