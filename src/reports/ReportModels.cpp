/*
 * Lists and works on one report's models, taking them either from files under the data folder or
 * from rows of INFORMES, as the store's TemplatesInDatabase decides for the tree. A model carries
 * a null rowKey and a file path when it is a file, or a rowKey when it is a row, and every
 * operation branches on that rowKey. modelContent is the shared read path: Predeterminar and
 * CopiarInforme read the model through it before writing anything. Names move between the stored
 * form and the listed form through storedNameFor and listedName.
 */
#include "reports/ReportModels.h"

#include "core/Localization.h"
#include "platform/db/Database.h"
#include "platform/text/PathResolver.h"

#include <QDir>
#include <QFile>
#include <algorithm>

namespace {

// Orders folders and models at every depth by name, without regard to case; std::sort is not
// stable, so names that differ only in case may come in either order.
void sortTree(ModelFolder &folder)
{
    const auto byName = [](const auto &a, const auto &b) { return a.name.compare(b.name, Qt::CaseInsensitive) < 0; };
    std::sort(folder.folders.begin(), folder.folders.end(), byName);
    std::sort(folder.models.begin(), folder.models.end(), byName);
    for (ModelFolder &child : folder.folders)
        sortTree(child);
}

} // namespace

ReportModels::ReportModels(const ReportTemplateStore &store, const QString &reportKey)
    : m_store(store), m_key(reportKey)
{
}

QString ReportModels::modelsFolder() const
{
    // Informes/Modelos is resolved against the store's data folder on each call.
    return parvela::text::resolvePath(m_store.dataDir(), QStringLiteral("Informes/Modelos"));
}

QString ReportModels::listedName(const QString &storedName) const
{
    QString name = storedName;
    // remove drops every occurrence, not only a prefix: with key 12, "12.Factura.fr3" lists as
    // "Factura", and "A12.b.fr3" lists as "Ab"; the ".fr3" removal is case-sensitive.
    name.remove(m_key + QLatin1Char('.'));
    name.remove(QStringLiteral(".fr3"));
    return name;
}

QString ReportModels::storedNameFor(const QString &chosenName) const
{
    // Only the file name part is kept, so any folder typed with the name is dropped.
    QString name = QFileInfo(chosenName).fileName();
    // The key is looked for anywhere in the name: with key 12, "Copia" becomes "12.Copia.fr3",
    // while "x12.Copia" stays "x12.Copia.fr3".
    if (!name.contains(m_key + QLatin1Char('.')))
        name.prepend(m_key + QLatin1Char('.'));
    // The extension test ignores case, so "12.A.FR3" is left unchanged.
    if (!name.endsWith(QLatin1String(".fr3"), Qt::CaseInsensitive))
        name += QLatin1String(".fr3");
    return name;
}

ModelFolder ReportModels::tree() const
{
    ModelFolder root;
    // Returns before any file or database access.
    if (m_key.isEmpty())
        return root;
    // The file scan starts at Modelos with no name and no language, so each folder one level down
    // becomes a language.
    root = m_store.TemplatesInDatabase() ? tableTree() : scanFolder(modelsFolder(), QString(), QString());
    sortTree(root);
    return root;
}

ModelFolder ReportModels::scanFolder(const QString &path, const QString &name, const QString &language) const
{
    ModelFolder folder{name, {}, {}};
    const QDir dir(path);
    for (const QFileInfo &entry : dir.entryInfoList(QDir::Dirs | QDir::Files | QDir::NoDotAndDotDot)) {
        // Folders below a language inherit the top folder's name as their language; a "default"
        // folder is skipped at any depth.
        if (entry.isDir()) {
            // "default" holds the languages' active templates.
            if (entry.fileName().compare(QLatin1String("default"), Qt::CaseInsensitive) != 0)
                folder.folders.append(scanFolder(entry.absoluteFilePath(), entry.fileName(),
                                                 language.isEmpty() ? entry.fileName() : language));
        } else if (!language.isEmpty() && entry.fileName().startsWith(m_key + QLatin1Char('.'))) {
            // Models lie inside a language's folder; files directly in Modelos belong to none.
            folder.models.append({language, listedName(entry.fileName()), entry.fileName(), entry.absoluteFilePath(), {}});
        }
    }
    return folder;
}

ModelFolder ReportModels::tableTree() const
{
    ModelFolder root;
    // Only rows that have a language and whose Nombre begins with "<key>." are read.
    QSqlQuery rows = m_store.database()->run(
        QStringLiteral("SELECT ID_INFORMES, Idioma, Nombre FROM INFORMES WHERE Idioma <> '' AND Nombre LIKE ?"),
        {m_key + QStringLiteral(".%")});
    while (rows.next()) {
        const QString language = rows.value(1).toString();
        // Languages become top folders in the order their first row arrives; tree() sorts them
        // afterwards.
        auto folder = std::find_if(root.folders.begin(), root.folders.end(),
                                   [&](const ModelFolder &f) { return f.name == language; });
        if (folder == root.folders.end())
            folder = root.folders.insert(root.folders.end(), ModelFolder{language, {}, {}});
        const QString stored = rows.value(2).toString();
        // Table models have no file; their ID_INFORMES in rowKey marks them as rows.
        folder->models.append({language, listedName(stored), stored, {}, rows.value(0)});
    }
    return root;
}

QByteArray ReportModels::modelContent(const ReportModel &model) const
{
    // A null rowKey means a file model, read from its path.
    if (model.rowKey.isNull())
        return ReportTemplateStore::readTemplateFile(model.file);
    QSqlQuery row = m_store.database()->run(QStringLiteral("SELECT Informe FROM INFORMES WHERE ID_INFORMES = ?"),
                                            {model.rowKey});
    // A missing row and a NULL Informe both count as a missing model.
    if (!row.next() || row.value(0).isNull())
        ReportTemplateStore::throwMissing();
    return row.value(0).toByteArray();
}

QString ReportModels::previewFile(const ReportModel &model) const
{
    // A file model is previewed from its own file, once it is confirmed to still be a regular
    // file.
    if (model.rowKey.isNull()) {
        if (!QFileInfo(model.file).isFile())
            ReportTemplateStore::throwMissing();
        return model.file;
    }
    // A row's content is written to the store's scratch file, and that path is returned.
    return m_store.writeScratch(modelContent(model));
}

void ReportModels::Predeterminar(const ReportModel &model, const QString &activeTemplatePath) const
{
    const QByteArray content = modelContent(model);
    if (!model.rowKey.isNull()) {
        if (m_store.database()->execute(QStringLiteral("UPDATE INFORMES SET Informe = ? WHERE Nombre = ?"),
                                        {content, m_key + QStringLiteral(".fr3")}) == 0)
            ReportTemplateStore::throwMissing();   // the report has no active template row to replace
        return;
    }
    // The active template is written first and the language default second, so a failure in the
    // second write leaves the first already replaced.
    ReportTemplateStore::writeFileAtomically(parvela::text::resolvePath(m_store.dataDir(), activeTemplatePath), content);
    const QString languageDefault = parvela::text::resolvePath(
        modelsFolder(), model.language + QStringLiteral("/default/") + m_key + QStringLiteral(".fr3"));
    // The language's default folder may not exist yet, so it is created before the write.
    QDir().mkpath(QFileInfo(languageDefault).absolutePath());
    ReportTemplateStore::writeFileAtomically(languageDefault, content);
}

ReportModel ReportModels::CopiarInforme(const ReportModel &model, const QString &chosenName,
                                        const QString &targetFolder) const
{
    const QByteArray content = modelContent(model);
    // Both branches share the stored name and the language; only the place the copy is kept
    // differs.
    const QString stored = storedNameFor(chosenName);
    ReportModel copy{model.language, listedName(stored), stored, {}, {}};
    if (model.rowKey.isNull()) {
        // targetFolder is resolved against the data folder, and the stored name becomes the file
        // name inside it.
        copy.file = QDir(parvela::text::resolvePath(m_store.dataDir(), targetFolder)).filePath(stored);
        ReportTemplateStore::writeFileAtomically(copy.file, content);
        return copy;
    }
    const parvela::db::Database &database = *m_store.database();
    database.execute(QStringLiteral("INSERT INTO INFORMES (Nombre, Idioma, Informe) VALUES (?, ?, ?)"),
                     {stored, model.language, content});
    // The new row's key is read back as the highest ID_INFORMES for that name and language, which
    // is the newest row when copies share both.
    copy.rowKey = database.scalar(QStringLiteral("SELECT MAX(ID_INFORMES) FROM INFORMES WHERE Nombre = ? AND Idioma = ?"),
                                  {stored, model.language});
    return copy;
}

void ReportModels::EliminarInforme(const ReportModel &model) const
{
    if (!model.rowKey.isNull()) {
        if (m_store.database()->execute(QStringLiteral("DELETE FROM INFORMES WHERE ID_INFORMES = ?"), {model.rowKey}) == 0)
            ReportTemplateStore::throwMissing();
        return;
    }
    // A missing file throws the same error as a missing row; a failed removal reports the path and
    // the system's reason.
    QFile file(model.file);
    if (!file.exists())
        ReportTemplateStore::throwMissing();
    if (!file.remove())
        throw ReportTemplateError(
            LocalizeText(QStringLiteral("No se puede eliminar el archivo «%1»: %2")).arg(model.file, file.errorString()));
}
