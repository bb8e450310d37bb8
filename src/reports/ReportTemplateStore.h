#pragma once

#include <QByteArray>
#include <QString>
#include <QVariant>
#include "platform/system/ShownFailure.h"

namespace parvela::db {
class Database;
}

// A refused template operation, with the message to show (already translated).
class ReportTemplateError : public parvela::system::ShownFailure {
public:
    using ShownFailure::ShownFailure;
};

// A template ready to load, and where it came from.
struct LoadedTemplate {
    QString file;        // the file to load: the template's own file, or rblob.fr3
    QVariant rowKey;     // the ID_INFORMES of the row it was read from; null for a file
    QByteArray content;  // what was written to rblob.fr3 (rows only)
};

// Where a report window takes its templates from, decided once when it is made: the table INFORMES
// when the database has a table of that name (in any case), else files under the data folder
// ("INFORMES" and "Informes" name one folder whatever the case on disk).
// A template row holds the whole .fr3 file in Informe; Nombre is "<key>.fr3" for the active
// template of a report and "<key>.<model>.fr3" for a model of the language in Idioma.
// Every statement binds its values.
class ReportTemplateStore {
public:
    // database may be null: templates are then files.
    ReportTemplateStore(const parvela::db::Database *database, const QString &dataDir);

    bool TemplatesInDatabase() const { return m_inDatabase; }
    const parvela::db::Database *database() const { return m_database; }
    QString dataDir() const { return m_dataDir; }
    // The scratch file a template read from the table is written to and loaded from.
    QString rblobPath() const;

    // The template of a report path: with database templates the row whose Nombre is the path's
    // file name (whatever folder the path names), written to rblob.fr3; else the file itself.
    // Throws ReportTemplateError "No existe el informe seleccionado." when there is none.
    LoadedTemplate templateFile(const QString &templatePath) const;
    // After a design session: the file written back into the row it was read from, when its content
    // differs from what was loaded. Returns whether the row was written; throws DbError.
    bool storeDesignedTemplate(const LoadedTemplate &loaded) const;

    // Copies every plain file of folder into the data folder's INFORMES. Copy failures are left out.
    void CopyReportFiles(const QString &folder) const;

    // Writes content to rblob.fr3 and returns its path; throws ReportTemplateError.
    QString writeScratch(const QByteArray &content) const;
    // Writes a file through a temporary file renamed over it; throws ReportTemplateError.
    static void writeFileAtomically(const QString &path, const QByteArray &content);
    // The whole of a file; throws ReportTemplateError "No existe el informe seleccionado." when it
    // does not exist or cannot be read.
    static QByteArray readTemplateFile(const QString &path);
    [[noreturn]] static void throwMissing();

private:
    const parvela::db::Database *m_database;
    QString m_dataDir;
    bool m_inDatabase = false;
};
