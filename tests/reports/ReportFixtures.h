#pragma once

#include "core/ApplicationContext.h"
#include "platform/db/Database.h"
#include "reports/ReportTemplateStore.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QVariant>
#include <functional>

namespace parvela::testing {

// The program's context as a report request sees it: the database and the data folder.
class ReportContext : public ApplicationContext {
public:
    ReportContext(db::Database *database, QString dataDir) : m_database(database), m_dataDir(std::move(dataDir)) {}
    QWidget *mainWindow() override { return nullptr; }
    db::Database *database() const override { return m_database; }
    SettingsRow *settingsRow() const override { return nullptr; }
    QString dataDir() const override { return m_dataDir; }
    QString addressBookSql() const override { return QString(); }
    void languageNameChanged(const QString &) override {}
    void languageCodeChanged(const QString &) override {}

private:
    db::Database *m_database;
    QString m_dataDir;
};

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

inline bool writeFile(const QString &path, const QByteArray &content)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(content) == content.size();
}

// A file's content, or "(missing)".
inline QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(missing)");
}

// The message of the ReportTemplateError an action throws, or an empty text.
inline QString templateErrorOf(const std::function<void()> &action)
{
    try {
        action();
    } catch (const ReportTemplateError &error) {
        return error.message();
    }
    return {};
}

} // namespace parvela::testing
