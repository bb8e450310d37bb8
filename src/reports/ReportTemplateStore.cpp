/*
 * Finds where report templates live and moves their bytes between the INFORMES table, the scratch
 * file rblob.fr3 and files under the data folder. The constructor decides once whether the table
 * exists. templateFile then either checks the resolved file, or copies the row's Informe into
 * rblob.fr3 and returns the row key with the bytes it loaded. After design, storeDesignedTemplate
 * compares the file with those bytes and writes the row back only when they differ. Refusals reach
 * the caller as ReportTemplateError carrying a translated message.
 */
#include "reports/ReportTemplateStore.h"

#include "core/Localization.h"
#include "platform/db/Database.h"
#include "platform/system/ScratchFile.h"
#include "platform/text/FolderCopy.h"
#include "platform/text/PathResolver.h"
#include "reports/ReportKey.h"

#include <QCoreApplication>
#include <QFile>

ReportTemplateStore::ReportTemplateStore(const parvela::db::Database *database, const QString &dataDir)
    : m_database(database), m_dataDir(dataDir)
{
    if (m_database) {
        // Any table whose name matches, in any case, sets the flag, and later names never clear
        // it. With a null database the flag stays false, so templates are files.
        for (const QString &table : m_database->tables()) {
            if (table.compare(QLatin1String("INFORMES"), Qt::CaseInsensitive) == 0)
                m_inDatabase = true;
        }
    }
}

QString ReportTemplateStore::rblobPath() const
{
    return parvela::text::resolvePath(m_dataDir, QStringLiteral("rblob.fr3"));
}

void ReportTemplateStore::throwMissing()
{
    throw ReportTemplateError(LocalizeText(QStringLiteral("No existe el informe seleccionado.")));
}

LoadedTemplate ReportTemplateStore::templateFile(const QString &templatePath) const
{
    // In file mode, rowKey stays null and content empty; storeDesignedTemplate reads a null rowKey
    // as nothing to write back.
    if (!m_inDatabase) {
        const QString file = parvela::text::resolvePath(m_dataDir, templatePath);
        if (!QFile::exists(file))
            throwMissing();
        return {file, {}, {}};
    }
    // Only the path's file name is looked up, as a bound value. When several rows share it, the
    // first row returned is used.
    QSqlQuery row = m_database->run(QStringLiteral("SELECT ID_INFORMES, Informe FROM INFORMES WHERE Nombre = ?"),
                                    {ReportFileName(templatePath)});
    if (!row.next())
        throwMissing();
    const QByteArray content = row.value(1).toByteArray();
    // Every row load overwrites the same rblob.fr3 in the data folder.
    return {writeScratch(content), row.value(0), content};
}

bool ReportTemplateStore::storeDesignedTemplate(const LoadedTemplate &loaded) const
{
    if (loaded.rowKey.isNull() || !m_database)
        return false;
    const QByteArray designed = readTemplateFile(loaded.file);
    // Identical bytes mean the design session changed nothing, so the UPDATE is skipped.
    if (designed == loaded.content)
        return false;
    m_database->execute(QStringLiteral("UPDATE INFORMES SET Informe = ? WHERE ID_INFORMES = ?"),
                        {designed, loaded.rowKey});
    return true;
}

void ReportTemplateStore::CopyReportFiles(const QString &folder) const
{
    // Both folders are resolved under the data folder. The callback runs processEvents, so the
    // event loop keeps running while the copy works.
    parvela::text::copyPlainFiles(parvela::text::resolvePath(m_dataDir, folder),
                                  parvela::text::resolvePath(m_dataDir, QStringLiteral("INFORMES")),
                                  [] { QCoreApplication::processEvents(); });
}

QString ReportTemplateStore::writeScratch(const QByteArray &content) const
{
    const QString path = rblobPath();
    writeFileAtomically(path, content);
    return path;
}

void ReportTemplateStore::writeFileAtomically(const QString &path, const QByteArray &content)
{
    QString reason;
    // On failure, writeFileReplacing fills reason, which becomes part of the thrown message.
    if (!parvela::system::writeFileReplacing(path, content, &reason))
        throw ReportTemplateError(parvela::system::cannotWriteMessage(path, reason));
}

QByteArray ReportTemplateStore::readTemplateFile(const QString &path)
{
    QFile file(path);
    // A file that cannot be opened, whether missing or unreadable, is reported as a missing
    // template.
    if (!file.open(QIODevice::ReadOnly))
        throwMissing();
    return file.readAll();
}
