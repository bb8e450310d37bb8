#pragma once

#include "reports/ReportTemplateStore.h"

#include <QList>
#include <QString>
#include <QVariant>

// One model of a report: an alternative template kept per language.
struct ReportModel {
    QString language;     // the language folder (the top folder below Modelos) or the row's Idioma
    QString name;         // as listed: the stored name without "<key>." and ".fr3"
    QString storedName;   // the file name or the row's Nombre: "<key>.<model>.fr3"
    QString file;         // file models: the model's file
    QVariant rowKey;      // table models: the row's ID_INFORMES
};

// A folder of the model tree: the languages at the top, their models and any deeper folders.
struct ModelFolder {
    QString name;
    QList<ModelFolder> folders;
    QList<ReportModel> models;
};

// The models of one report, in files under Informes/Modelos/<language>/ (the folder "default"
// holds the languages' active templates and is not listed) or in rows of the table INFORMES with
// a language, and what can be done with one: make it the report's active template, copy it under
// a new name, delete it. Every operation works on the model given, never on what was previewed last.
class ReportModels {
public:
    ReportModels(const ReportTemplateStore &store, const QString &reportKey);

    // The tree, folders and models sorted by name without regard to case. A report without a key
    // has no models.
    ModelFolder tree() const;
    // The file to preview a model from: its own file, or rblob.fr3 written from its row. Throws
    // ReportTemplateError "No existe el informe seleccionado." when it is gone.
    QString previewFile(const ReportModel &model) const;

    // "Predeterminar": the model becomes the active template. It is read first (it must exist);
    // file models are copied over the report's active template (activeTemplatePath) and over the
    // language's default (Modelos/<language>/default/<key>.fr3); table models are written into
    // every row named "<key>.fr3". Throws ReportTemplateError or DbError; nothing is changed when
    // the model cannot be read.
    void Predeterminar(const ReportModel &model, const QString &activeTemplatePath) const;
    // "Copiar informe": stores the model itself under the chosen name ("<key>." is put in front
    // when the name does not hold it, ".fr3" added when missing), as a file in targetFolder or as
    // a row of the model's language. Returns the new model.
    ReportModel CopiarInforme(const ReportModel &model, const QString &chosenName, const QString &targetFolder) const;
    // "Eliminar": deletes the model's file or row; a failure is thrown, never passed over.
    void EliminarInforme(const ReportModel &model) const;

    // The stored name for a name the user chose.
    QString storedNameFor(const QString &chosenName) const;
    // The name a stored name is listed under.
    QString listedName(const QString &storedName) const;

private:
    ModelFolder scanFolder(const QString &path, const QString &name, const QString &language) const;
    ModelFolder tableTree() const;
    QByteArray modelContent(const ReportModel &model) const;
    QString modelsFolder() const;

    const ReportTemplateStore &m_store;
    QString m_key;
};
