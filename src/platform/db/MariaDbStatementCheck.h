#pragma once

#include "platform/db/FirstStatement.h"

#include <QString>
#include <QStringList>

namespace parvela::db {

// How the MariaDB session reads quotes, from its sql_mode: with ANSI_QUOTES "…" is a name, and
// without NO_BACKSLASH_ESCAPES a backslash escapes the next character of a text. The default is
// the program's own session.
struct MariaDbQuoting {
    bool ansiQuotes = false;
    bool backslashEscapes = false;

    static MariaDbQuoting fromSqlMode(const QString &sqlMode);
};

// What a statement from the company's data may not do on MariaDB, read word by word as the
// server's lexer reads it: load or write server files (or put a table's files in a folder of its
// choosing), reach another schema (otherSchemas, lower case) or change the default one, set server
// or session variables (sql_mode, character sets, logs, anything but the statement's own
// @variables), administer the server, its plug-ins, users, privileges and databases, run SQL built
// inside the server, or carry statements that are not read here (blocks of statements, stored
// programs, executable comments /*! … */, a NUL character). Returns the refusal to show, or empty.
QString mariaDbRefusal(const QString &statement, const QStringList &otherSchemas, MariaDbQuoting quoting = {});

// The first statement of the text as the server reads it (a ";" in a text, a quoted name or a
// comment ends nothing), without the ";" that ends it: what follows that ";", even a comment
// alone, the server would answer as one more statement on a connection that takes several.
FirstStatement mariaDbFirstStatement(const QString &statement, MariaDbQuoting quoting = {});

} // namespace parvela::db
