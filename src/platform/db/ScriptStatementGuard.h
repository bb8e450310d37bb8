#pragma once

#include "platform/db/DbError.h"
#include "platform/db/MariaDbStatementCheck.h"

#include <QString>
#include <QStringList>

namespace parvela::db {

class Database;

// Keeps the statements that scripts and report templates write inside the company database: for
// as long as it lives, no file outside it may be reached and no setting of the connection changed.
// - SQLite: an authorizer on the connection refuses ATTACH and DETACH (and so VACUUM, which
//   attaches its target), PRAGMA statements that change something, extension loading, and the
//   functions and virtual tables that reach files or the process's memory; defensive mode keeps
//   the schema from being written behind SQLite. Both end when the guard goes, so the program's
//   own maintenance is never refused.
// - MariaDB: a statement is read before it runs, as the server's lexer reads it with the
//   session's quoting rules, and refused as mariaDbRefusal says (server files, other schemas,
//   server and session variables, the server's administration, statements it carries unread).
// On both, a text runs as one statement: a second one after a ";" is refused before either runs.
// A refusal is a DbError whose message says, in the user's language, what was refused.
class ScriptStatementGuard {
public:
    explicit ScriptStatementGuard(Database &database);
    ~ScriptStatementGuard();
    ScriptStatementGuard(const ScriptStatementGuard &) = delete;
    ScriptStatementGuard &operator=(const ScriptStatementGuard &) = delete;

    // Throws the refusal of a text that may not run (a second statement on both engines, on
    // MariaDB what mariaDbRefusal refuses; SQLite refuses the rest while it runs). Returns the
    // text to hand to the driver: the one statement, without the empty statements and comments
    // that may follow it (which SQLite's driver would refuse).
    QString check(const QString &statement) const;
    // The error to report for a statement that failed under the guard: the refusal when the
    // authorizer refused it, else the database's own error.
    DbError explain(const DbError &error) const;


private:
    static int authorize(void *guard, int action, const char *a, const char *b, const char *, const char *);

    Database &m_database;
    QString m_refused;          // what the authorizer refused last
    int m_wasDefensive = 0;     // SQLite: the connection's defensive mode before the guard
    QStringList m_otherSchemas; // MariaDB: the schemas that are not the connection's
    MariaDbQuoting m_quoting;   // MariaDB: how the session reads quotes
};

} // namespace parvela::db
