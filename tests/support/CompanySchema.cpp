/*
 * Loads the company tables into a database: first the engine's own schema script, mariadb.sql or
 * sqlite.sql, then the shared seed.sql, both read as UTF-8 from data/schema under
 * PARVELA_SOURCE_DIR.
 */
#include "support/CompanySchema.h"

#include "support/BackEnds.h"

#include <QFile>
#include <stdexcept>

namespace parvela::testing {

namespace {

QString schemaFile(const QString &name)
{
    QFile file(sourceDir() + QStringLiteral("/data/schema/") + name);
    // A missing or unreadable file throws, naming that file.
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error("cannot read data/schema/" + name.toStdString() + " (is PARVELA_SOURCE_DIR set?)");
    return QString::fromUtf8(file.readAll());
}

} // namespace

void loadCompanySchema(db::Database &database)
{
    database.executeScript(schemaFile(database.dialect().isMariaDb() ? QStringLiteral("mariadb.sql")
                                                                     : QStringLiteral("sqlite.sql")));
    database.executeScript(schemaFile(QStringLiteral("seed.sql")));
}

} // namespace parvela::testing
