#pragma once

#include "platform/db/Database.h"

#include <QByteArray>
#include <QString>
#include <QVariant>

namespace parvela::testing {

// Creates a table of report templates in the database's own dialect, as a company database that
// keeps its templates in the database has it.
inline void createReportTable(db::Database &database, const QString &name = QStringLiteral("INFORMES"))
{
    database.execute(database.engine() == db::Engine::MariaDb
                         ? QStringLiteral("CREATE TABLE %1 (ID_INFORMES INT AUTO_INCREMENT PRIMARY KEY, "
                                          "Nombre VARCHAR(255), Idioma VARCHAR(50), Informe LONGBLOB)").arg(name)
                         : QStringLiteral("CREATE TABLE %1 (ID_INFORMES INTEGER PRIMARY KEY AUTOINCREMENT, "
                                          "Nombre VARCHAR(255) COLLATE NOCASE, Idioma VARCHAR(50), Informe BLOB)").arg(name));
}

inline void addReportRow(db::Database &database, const QString &name, const QString &language, const QByteArray &content)
{
    database.execute(QStringLiteral("INSERT INTO INFORMES (Nombre, Idioma, Informe) VALUES (?, ?, ?)"),
                     {name, language, content});
}

inline QByteArray reportRow(db::Database &database, const QString &name)
{
    return database.scalar(QStringLiteral("SELECT Informe FROM INFORMES WHERE Nombre = ?"), {name}).toByteArray();
}

} // namespace parvela::testing
