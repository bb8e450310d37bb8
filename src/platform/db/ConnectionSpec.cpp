/*
 * Turns a configured database type and its connection string into a ConnectionSpec.
 * connectionStringValue scans the Key=Value pairs, firstOf tries several key names in turn, and
 * parse fills the fields of the engine that the type selects. A MYSQL type reads the server
 * fields, MSSQL and ORACLE are marked unsupported, and any other type becomes a SQLite file
 * resolved against the base directory.
 */
#include "platform/db/ConnectionSpec.h"

#include "platform/text/PathResolver.h"

#include <QDir>
#include <QFileInfo>

namespace parvela::db {

namespace {

// Trims the value, then drops one pair of matching quotes, double or single; a lone quote or a
// mismatched pair is kept.
QString unquote(QString value)
{
    value = value.trimmed();
    if (value.size() >= 2 && (value.front() == QLatin1Char('"') || value.front() == QLatin1Char('\''))
        && value.back() == value.front())
        value = value.mid(1, value.size() - 2);
    return value;
}

// The first present key of several synonyms.
QString firstOf(const QString &cs, std::initializer_list<const char *> keys)
{
    // Keys are tried in the given order and an empty value counts as absent, so an empty Server=
    // falls through to Host.
    for (const char *key : keys) {
        const QString value = connectionStringValue(cs, QString::fromLatin1(key));
        if (!value.isEmpty())
            return value;
    }
    return {};
}

} // namespace

QString connectionStringValue(const QString &connectionString, const QString &key)
{
    const QStringList parts = connectionString.split(QLatin1Char(';'), Qt::SkipEmptyParts);
    for (const QString &part : parts) {
        // Only the first '=' splits the pair, so a value may contain '='. Parts without one are
        // skipped, and the first matching key wins.
        const int eq = part.indexOf(QLatin1Char('='));
        if (eq < 0)
            continue;
        if (part.left(eq).trimmed().compare(key, Qt::CaseInsensitive) == 0)
            return unquote(part.mid(eq + 1));
    }
    return {};
}

ConnectionSpec ConnectionSpec::parse(const QString &databaseType, const QString &connectionString,
                                     const QString &baseDir)
{
    ConnectionSpec spec;
    spec.databaseType = databaseType;
    // The type is compared trimmed and uppercased, so " mysql " selects MariaDB too.
    const QString type = databaseType.trimmed().toUpper();
    if (type == QLatin1String("MYSQL")) {
        spec.engine = Engine::MariaDb;
        spec.host = firstOf(connectionString, {"Server", "Host", "Data Source"});
        const QString port = firstOf(connectionString, {"Port"});
        // Without a Port key the default of 3306 stays.
        if (!port.isEmpty())
            spec.port = port.toInt();
        spec.database = firstOf(connectionString, {"Database", "Initial Catalog", "DB"});
        spec.user = firstOf(connectionString, {"User", "User ID", "Uid", "Username"});
        spec.password = firstOf(connectionString, {"Password", "Pwd"});
        spec.socket = firstOf(connectionString, {"Socket"});
        return spec;
    }
    if (type == QLatin1String("MSSQL") || type == QLatin1String("ORACLE")) {
        spec.engine = Engine::Unsupported;
        return spec;
    }
    spec.engine = Engine::Sqlite;
    // Every other type lands here, an empty one included.
    spec.existingDatabaseOnly = true;
    const QString source = firstOf(connectionString, {"Data Source", "DataSource", "DBQ"});
    // Without a data source key, filePath stays empty.
    if (!source.isEmpty())
        spec.filePath = text::resolvePath(baseDir, source);
    return spec;
}

ConnectionSpec ConnectionSpec::sqliteFile(const QString &path)
{
    ConnectionSpec spec;
    // existingDatabaseOnly keeps its default of false here, unlike in parse, and a relative path
    // is made absolute against the current directory.
    spec.databaseType = QStringLiteral("MSACCESS");
    spec.engine = Engine::Sqlite;
    spec.filePath = QFileInfo(path).absoluteFilePath();
    return spec;
}

} // namespace parvela::db
