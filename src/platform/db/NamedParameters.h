#pragma once

#include <QString>
#include <QStringList>

namespace parvela::db {

// A statement written with ":Name" parameters, as scripts, report templates and look-ups write
// them, turned into one that binds its values by position.
struct NamedStatement {
    QString positional;  // the text with each ":Name" replaced by "?"
    QStringList names;   // the names in the order they appear, as written
};

// Reads the statement as the database does: nothing inside '…', "…" or `…` (a doubled quote stays
// inside) or inside a comment is a parameter, and "::" is no parameter mark.
NamedStatement readNamedParameters(const QString &sql);

} // namespace parvela::db
