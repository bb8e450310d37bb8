/*
 * Installs, for the guard's lifetime, the checks that keep script statements inside the company
 * data. On SQLite the constructor registers authorize as the connection's authorizer, with the
 * guard as its context, and switches defensive mode on; the destructor undoes both. authorize
 * stores the text of each refusal in m_refused, and explain later reports that text. On MariaDB
 * the constructor reads the session's quoting mode and the other schemas' names once, and check
 * passes them to mariaDbRefusal before each statement. On both engines check lets a single
 * statement through.
 */
#include "platform/db/ScriptStatementGuard.h"

#include "platform/db/Database.h"
#include "platform/db/MariaDbStatementCheck.h"
#include "platform/db/SqliteFirstStatement.h"
#include "platform/text/Translate.h"

#include <sqlite3.h>

#include <QSet>

namespace parvela::db {

namespace {

// Passes the UTF-8 text through the program's translation, so refusals reach the user in their
// language.
QString tr(const char *text)
{
    return text::translate(QString::fromUtf8(text));
}

QString otherDatabaseFiles()
{
    return tr("Por seguridad, los scripts no pueden abrir ni copiar otros archivos de base de datos (ATTACH, VACUUM).");
}

QString moreThanOneStatement()
{
    return tr("La consulta lleva más de una instrucción SQL (separadas por «;»); solo se puede ejecutar una cada vez.");
}

QString reachOutside(const QString &name)
{
    return tr("Por seguridad, no se permite usar «%1» en las consultas: alcanza archivos, memoria o estructuras internas fuera de los datos de la empresa.").arg(name);
}

// Functions that read or write files, start programs (edit) or hand out addresses of the
// process's memory (fts3_tokenizer); some exist only in other builds of SQLite and are refused
// wherever they do.
bool reachesOutside(const QString &function)
{
    // Built once on first use; names are matched lower-case because authorize lowercases before
    // asking.
    static const QSet<QString> names{QStringLiteral("fts3_tokenizer"), QStringLiteral("readfile"),
                                     QStringLiteral("writefile"), QStringLiteral("edit")};
    return names.contains(function);
}

// Virtual tables over the raw pages of the file, the file system or archives.
bool reachesOutsideTable(const QString &name)
{
    static const QSet<QString> names{QStringLiteral("sqlite_dbpage"), QStringLiteral("sqlite_dbdata"),
                                     QStringLiteral("sqlite_dbptr"),  QStringLiteral("zipfile"),
                                     QStringLiteral("fsdir"),         QStringLiteral("sqlar")};
    return names.contains(name);
}

// Pragmas that take an argument only to name what they read.
bool readsWithArgument(const QString &pragma)
{
    static const QSet<QString> names{
        QStringLiteral("table_info"),   QStringLiteral("table_xinfo"),       QStringLiteral("index_info"),
        QStringLiteral("index_xinfo"),  QStringLiteral("index_list"),        QStringLiteral("foreign_key_list"),
        QStringLiteral("foreign_key_check"), QStringLiteral("integrity_check"), QStringLiteral("quick_check")};
    return names.contains(pragma);
}

// Pragmas that act although they are given no value.
bool actsWithoutArgument(const QString &pragma)
{
    static const QSet<QString> names{QStringLiteral("wal_checkpoint"), QStringLiteral("optimize"),
                                     QStringLiteral("incremental_vacuum"), QStringLiteral("shrink_memory")};
    return names.contains(pragma);
}

// The one statement to run, or the refusal of a text that holds more.
QString single(const FirstStatement &first)
{
    // moreFollow is set by the first-statement readers when another statement follows, so the
    // whole text is refused before any of it runs.
    if (first.moreFollow)
        throw DbError(DbErrorKind::Other, moreThanOneStatement());
    return first.text;
}

} // namespace

ScriptStatementGuard::ScriptStatementGuard(Database &database) : m_database(database)
{
    // A non-null SQLite handle marks an SQLite connection; other engines take the branches below.
    if (sqlite3 *handle = database.sqliteHandle()) {
        sqlite3_set_authorizer(handle, &ScriptStatementGuard::authorize, this);
        // Defensive mode keeps the schema and the virtual tables' own tables from being written
        // around SQLite's checks (writable_schema, shadow tables).
        sqlite3_db_config(handle, SQLITE_DBCONFIG_DEFENSIVE, -1, &m_wasDefensive);
        // The -1 above only reads the current setting into m_wasDefensive; defensive mode is
        // switched on only after that read.
        sqlite3_db_config(handle, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
        return;
    }
    // Engines other than SQLite and MariaDB get no setup, and check returns their text unchanged.
    if (database.engine() != Engine::MariaDb)
        return;
    // The session's sql_mode decides how quotes are read; it is read once, at construction.
    m_quoting = MariaDbQuoting::fromSqlMode(database.scalar(QStringLiteral("SELECT @@SESSION.sql_mode")).toString());
    QSqlQuery schemas = database.run(QStringLiteral("SELECT SCHEMA_NAME FROM information_schema.SCHEMATA"));
    // Names are compared lower-case, and every listed schema except the connection's own goes into
    // m_otherSchemas.
    const QString own = database.spec().database.toLower();
    while (schemas.next()) {
        const QString name = schemas.value(0).toString().toLower();
        if (name != own)
            m_otherSchemas << name;
    }
}

ScriptStatementGuard::~ScriptStatementGuard()
{
    // Removing the authorizer and restoring the earlier defensive setting lets the program's own
    // statements run unchecked once the guard is gone.
    if (sqlite3 *handle = m_database.sqliteHandle()) {
        sqlite3_set_authorizer(handle, nullptr, nullptr);
        sqlite3_db_config(handle, SQLITE_DBCONFIG_DEFENSIVE, m_wasDefensive, nullptr);
    }
}

// SQLite calls this while it prepares a statement. The meaning of a and b depends on the action,
// and a null is read as empty text. Returning SQLITE_DENY makes the preparation fail; m_refused
// keeps the reason for explain.
int ScriptStatementGuard::authorize(void *self, int action, const char *a, const char *b, const char *, const char *)
{
    auto *guard = static_cast<ScriptStatementGuard *>(self);
    const QString first = QString::fromUtf8(a ? a : "").toLower();
    switch (action) {
    case SQLITE_ATTACH:
    case SQLITE_DETACH:
        guard->m_refused = otherDatabaseFiles();
        return SQLITE_DENY;
    case SQLITE_PRAGMA:
        if (b ? readsWithArgument(first) : !actsWithoutArgument(first))
            return SQLITE_OK;
        guard->m_refused = tr("Por seguridad, los scripts no pueden cambiar la configuración de la base de datos (PRAGMA %1).").arg(first);
        return SQLITE_DENY;
    case SQLITE_FUNCTION: {
        const QString function = QString::fromUtf8(b ? b : "").toLower();
        // load_extension is refused by name, with a message of its own.
        if (function == QLatin1String("load_extension")) {
            guard->m_refused = tr("Por seguridad, los scripts no pueden cargar extensiones de la base de datos.");
            return SQLITE_DENY;
        }
        if (!reachesOutside(function))
            return SQLITE_OK;
        guard->m_refused = reachOutside(function);
        return SQLITE_DENY;
    }
    // For these actions a is the table's name, so a read from or write to one of the listed
    // virtual tables is refused.
    case SQLITE_READ:
    case SQLITE_INSERT:
    case SQLITE_UPDATE:
    case SQLITE_DELETE:
        if (!reachesOutsideTable(first))
            return SQLITE_OK;
        guard->m_refused = reachOutside(first);
        return SQLITE_DENY;
    case SQLITE_CREATE_VTABLE: {
        // For this action b is the module's name, so "CREATE VIRTUAL TABLE t USING fsdir" is
        // refused whatever the table is called.
        const QString module = QString::fromUtf8(b ? b : "").toLower();
        if (!reachesOutsideTable(module))
            return SQLITE_OK;
        guard->m_refused = reachOutside(module);
        return SQLITE_DENY;
    }
    // Every other action passes, including ordinary statements on ordinary tables.
    default:
        return SQLITE_OK;
    }
}

QString ScriptStatementGuard::check(const QString &statement) const
{
    // On SQLite this only limits the text to one statement; the authorizer refuses everything else
    // when the statement is prepared.
    if (sqlite3 *handle = m_database.sqliteHandle())
        return single(sqliteFirstStatement(handle, statement));
    if (m_database.engine() != Engine::MariaDb)
        return statement;
    // mariaDbRefusal is given the whole text before the text is limited to its first statement.
    const QString refusal = mariaDbRefusal(statement, m_otherSchemas, m_quoting);
    if (!refusal.isEmpty())
        throw DbError(DbErrorKind::Other, refusal);
    return single(mariaDbFirstStatement(statement, m_quoting));
}

DbError ScriptStatementGuard::explain(const DbError &error) const
{
    // A recorded refusal takes the place of the engine's message, but the native code is kept.
    if (!m_refused.isEmpty())
        return DbError(DbErrorKind::Other, m_refused, error.nativeCode());
    // Defensive mode refuses writes to a virtual table's own tables with this text.
    if (m_database.sqliteHandle() && error.message().contains(QLatin1String("may not be modified")))
        return DbError(DbErrorKind::Other,
                       tr("Por seguridad, no se pueden modificar directamente las tablas internas de la base de datos."),
                       error.nativeCode());
    // Any other failure is reported as the database gave it.
    return error;
}

} // namespace parvela::db
