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

// The words of a MariaDB statement, lower case, with strings left out and `quoted` names kept
// as names; comments are skipped except the executable ones (/*! ... */), whose text is read.
QStringList mariaDbWords(const QString &sql)
{
    QStringList words;
    const qsizetype n = sql.size();
    qsizetype i = 0;
    auto at = [&](qsizetype k) { return k < n ? sql.at(k) : QChar(); };
    while (i < n) {
        const QChar c = sql.at(i);
        if (c.isSpace()) {
            ++i;
        } else if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            const QChar quote = c;
            for (++i; i < n; ++i) {
                if (sql.at(i) == quote) {
                    if (at(i + 1) == quote) {
                        ++i;
                        continue;
                    }
                    ++i;
                    break;
                }
            }
            words << QStringLiteral("'");
        } else if (c == QLatin1Char('`')) {
            QString name;
            for (++i; i < n; ++i) {
                if (sql.at(i) == QLatin1Char('`')) {
                    if (at(i + 1) == QLatin1Char('`')) {
                        name += QLatin1Char('`');
                        ++i;
                        continue;
                    }
                    ++i;
                    break;
                }
                name += sql.at(i);
            }
            words << name.toLower();
        } else if (c == QLatin1Char('#') || (c == QLatin1Char('-') && at(i + 1) == QLatin1Char('-'))) {
            while (i < n && sql.at(i) != QLatin1Char('\n'))
                ++i;
        } else if (c == QLatin1Char('/') && at(i + 1) == QLatin1Char('*')) {
            if (at(i + 2) == QLatin1Char('!') || (at(i + 2).toUpper() == QLatin1Char('M') && at(i + 3) == QLatin1Char('!'))) {
                i += at(i + 2) == QLatin1Char('!') ? 3 : 4;
                while (i < n && sql.at(i).isDigit())
                    ++i;
                continue;
            }
            const qsizetype end = sql.indexOf(QStringLiteral("*/"), i + 2);
            i = end < 0 ? n : end + 2;
        } else if (c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('$')) {
            const qsizetype start = i;
            while (i < n && (sql.at(i).isLetterOrNumber() || sql.at(i) == QLatin1Char('_') || sql.at(i) == QLatin1Char('$')))
                ++i;
            words << sql.mid(start, i - start).toLower();
        } else {
            words << QString(c);
            ++i;
        }
    }
    return words;
}

} // namespace

ScriptStatementGuard::ScriptStatementGuard(Database &database) : m_database(database)
{
    if (sqlite3 *handle = database.sqliteHandle()) {
        sqlite3_set_authorizer(handle, &ScriptStatementGuard::authorize, this);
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
    if (sqlite3 *handle = m_database.sqliteHandle())
        sqlite3_set_authorizer(handle, nullptr, nullptr);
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
    case SQLITE_FUNCTION:
        if (QString::fromUtf8(b ? b : "").compare(QLatin1String("load_extension"), Qt::CaseInsensitive) != 0)
            return SQLITE_OK;
        guard->m_refused = tr("Por seguridad, los scripts no pueden cargar extensiones de la base de datos.");
        return SQLITE_DENY;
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
    return m_refused.isEmpty() ? error : DbError(DbErrorKind::Other, m_refused, error.nativeCode());
}

QString ScriptStatementGuard::mariaDbRefusal(const QString &statement, const QStringList &otherSchemas)
{
    const QStringList words = mariaDbWords(statement);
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
