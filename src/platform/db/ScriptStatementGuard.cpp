#include "platform/db/ScriptStatementGuard.h"

#include "platform/db/Database.h"
#include "platform/text/Translate.h"

#include <sqlite3.h>

#include <QSet>

namespace parvela::db {

namespace {

QString tr(const char *text)
{
    return text::translate(QString::fromUtf8(text));
}

QString otherDatabaseFiles()
{
    return tr("Por seguridad, los scripts no pueden abrir ni copiar otros archivos de base de datos (ATTACH, VACUUM).");
}

QString serverFiles(const QString &what)
{
    return tr("Por seguridad, los scripts no pueden leer ni escribir archivos del servidor (%1).").arg(what);
}

QString otherSchema(const QString &name)
{
    return tr("Por seguridad, los scripts solo pueden usar la base de datos de la empresa, no «%1».").arg(name);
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

// Reads a MariaDB statement as the server splits it into words: strings and `quoted` names end
// where the server ends them (a doubled quote stays inside), comments are skipped except the
// executable ones (/*! ... */), whose text the server runs.
class MariaDbWords {
public:
    explicit MariaDbWords(const QString &sql) : m_sql(sql) {}

    // The words in lower case; a string stands as "'" and a quoted name as its name.
    QStringList all()
    {
        QStringList words;
        while (m_at < m_sql.size()) {
            const QChar c = m_sql.at(m_at);
            if (c.isSpace())
                ++m_at;
            else if (c == QLatin1Char('\'') || c == QLatin1Char('"'))
                words << string(c);
            else if (c == QLatin1Char('`'))
                words << quoted(c).toLower();
            else if (c == QLatin1Char('#') || (c == QLatin1Char('-') && next(1) == QLatin1Char('-')))
                skipLine();
            else if (c == QLatin1Char('/') && next(1) == QLatin1Char('*'))
                skipComment();
            else if (isWordChar(c))
                words << word();
            else
                words << QString(m_sql.at(m_at++));
        }
        return words;
    }

private:
    static bool isWordChar(QChar c) { return c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('$'); }
    QChar next(qsizetype offset) const { return m_at + offset < m_sql.size() ? m_sql.at(m_at + offset) : QChar(); }

    // The text between a quote and its closing quote.
    QString quoted(QChar quote)
    {
        QString text;
        for (++m_at; m_at < m_sql.size(); ++m_at) {
            if (m_sql.at(m_at) != quote) {
                text += m_sql.at(m_at);
            } else if (next(1) == quote) {
                text += quote;
                ++m_at;
            } else {
                ++m_at;
                break;
            }
        }
        return text;
    }

    QString string(QChar quote)
    {
        quoted(quote);
        return QStringLiteral("'");
    }

    void skipLine()
    {
        while (m_at < m_sql.size() && m_sql.at(m_at) != QLatin1Char('\n'))
            ++m_at;
    }

    void skipComment()
    {
        const bool executable = next(2) == QLatin1Char('!') || (next(2).toUpper() == QLatin1Char('M') && next(3) == QLatin1Char('!'));
        if (executable) {
            m_at += next(2) == QLatin1Char('!') ? 3 : 4;
            while (m_at < m_sql.size() && m_sql.at(m_at).isDigit())
                ++m_at;
            return;
        }
        const qsizetype end = m_sql.indexOf(QStringLiteral("*/"), m_at + 2);
        m_at = end < 0 ? m_sql.size() : end + 2;
    }

    QString word()
    {
        const qsizetype start = m_at;
        while (m_at < m_sql.size() && isWordChar(m_sql.at(m_at)))
            ++m_at;
        return m_sql.mid(start, m_at - start).toLower();
    }

    const QString &m_sql;
    qsizetype m_at = 0;
};

} // namespace

ScriptStatementGuard::ScriptStatementGuard(Database &database) : m_database(database)
{
    if (sqlite3 *handle = database.sqliteHandle()) {
        sqlite3_set_authorizer(handle, &ScriptStatementGuard::authorize, this);
        // Defensive mode keeps the schema and the virtual tables' own tables from being written
        // around SQLite's checks (writable_schema, shadow tables).
        sqlite3_db_config(handle, SQLITE_DBCONFIG_DEFENSIVE, 1, &m_wasDefensive);
        return;
    }
    if (database.engine() != Engine::MariaDb)
        return;
    QSqlQuery schemas = database.run(QStringLiteral("SELECT SCHEMA_NAME FROM information_schema.SCHEMATA"));
    const QString own = database.spec().database.toLower();
    while (schemas.next()) {
        const QString name = schemas.value(0).toString().toLower();
        if (name != own)
            m_otherSchemas << name;
    }
}

ScriptStatementGuard::~ScriptStatementGuard()
{
    if (sqlite3 *handle = m_database.sqliteHandle()) {
        sqlite3_set_authorizer(handle, nullptr, nullptr);
        sqlite3_db_config(handle, SQLITE_DBCONFIG_DEFENSIVE, m_wasDefensive, nullptr);
    }
}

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
        if (function == QLatin1String("load_extension")) {
            guard->m_refused = tr("Por seguridad, los scripts no pueden cargar extensiones de la base de datos.");
            return SQLITE_DENY;
        }
        if (!reachesOutside(function))
            return SQLITE_OK;
        guard->m_refused = reachOutside(function);
        return SQLITE_DENY;
    }
    case SQLITE_READ:
    case SQLITE_INSERT:
    case SQLITE_UPDATE:
    case SQLITE_DELETE:
        if (!reachesOutsideTable(first))
            return SQLITE_OK;
        guard->m_refused = reachOutside(first);
        return SQLITE_DENY;
    case SQLITE_CREATE_VTABLE: {
        const QString module = QString::fromUtf8(b ? b : "").toLower();
        if (!reachesOutsideTable(module))
            return SQLITE_OK;
        guard->m_refused = reachOutside(module);
        return SQLITE_DENY;
    }
    default:
        return SQLITE_OK;
    }
}

void ScriptStatementGuard::check(const QString &statement) const
{
    if (m_database.engine() != Engine::MariaDb)
        return;
    const QString refusal = mariaDbRefusal(statement, m_otherSchemas);
    if (!refusal.isEmpty())
        throw DbError(DbErrorKind::Other, refusal);
}

DbError ScriptStatementGuard::explain(const DbError &error) const
{
    if (!m_refused.isEmpty())
        return DbError(DbErrorKind::Other, m_refused, error.nativeCode());
    // Defensive mode refuses writes to a virtual table's own tables with this text.
    if (m_database.sqliteHandle() && error.message().contains(QLatin1String("may not be modified")))
        return DbError(DbErrorKind::Other,
                       tr("Por seguridad, no se pueden modificar directamente las tablas internas de la base de datos."),
                       error.nativeCode());
    return error;
}

QString ScriptStatementGuard::mariaDbRefusal(const QString &statement, const QStringList &otherSchemas)
{
    const QStringList words = MariaDbWords(statement).all();
    for (qsizetype i = 0; i < words.size(); ++i) {
        const QString &word = words.at(i);
        const QString next = words.value(i + 1);
        if (word == QLatin1String("load") && (next == QLatin1String("data") || next == QLatin1String("xml")))
            return serverFiles(QStringLiteral("LOAD ") + next.toUpper());
        if (word == QLatin1String("into") && (next == QLatin1String("outfile") || next == QLatin1String("dumpfile")))
            return serverFiles(QStringLiteral("INTO ") + next.toUpper());
        if (word == QLatin1String("load_file") && next == QLatin1String("("))
            return serverFiles(QStringLiteral("LOAD_FILE"));
        if (word == QLatin1String("use") && (i == 0 || words.at(i - 1) == QLatin1String(";")))
            return otherSchema(next);
        if (next == QLatin1String(".") && otherSchemas.contains(word))
            return otherSchema(word);
        const bool listsSchema = words.value(0) == QLatin1String("show")
            && (word == QLatin1String("from") || word == QLatin1String("in"));
        if (listsSchema && otherSchemas.contains(next))
            return otherSchema(next);
    }
    return {};
}

} // namespace parvela::db
