/*
 * Builds WindowContext values from the running program and reaches the shared module's services
 * through them. Each service falls back to an empty value when no module is present.
 */
#include "core/WindowContext.h"

#include "core/ApplicationContext.h"
#include "core/DataModuleMain.h"
#include "core/EditorRepository.h"

#include <QSqlRecord>

WindowContext WindowContext::ofApplication()
{
    ApplicationContext *application = CurrentApplicationContext();
    WindowContext context;
    // The module's connection and data folder take precedence over the application context's. The
    // settings row and the main window come only from the application context. Any of these stays
    // null or empty when its source is missing.
    context.module = DataModuleMain;
    if (DataModuleMain) {
        context.database = DataModuleMain->connection();
        context.dataDir = DataModuleMain->dataDir();
    } else if (application) {
        context.database = application->database();
        context.dataDir = application->dataDir();
    }
    if (application) {
        context.settingsRow = application->settingsRow();
        context.mainWindow = application->mainWindow();
    }
    return context;
}

QIcon WindowContext::buttonGlyph(int index) const
{
    return module ? module->buttonGlyph(index) : QIcon();
}

parvela::ui::EditorItem *WindowContext::editorItem(const QString &name) const
{
    return module && module->cxEditRepository1 ? module->cxEditRepository1->item(name) : nullptr;
}

QSqlQuery WindowContext::openQuery(const QString &name) const
{
    return module ? module->openQuery(name) : QSqlQuery();
}

parvela::db::FieldBinder::Lookup WindowContext::lookup(const QString &queryName, const QString &keyColumn,
                                                       const QString &listColumn) const
{
    TDataModuleMain *source = module;
    // The lambda captures the module pointer and the query name, so each call opens the query
    // again and returns its current rows. Each row becomes a hash of column name to value; for
    // example, columns ID and Concepto give {"ID": 3, "Concepto": "Rent"}.
    const auto rows = [source, queryName] {
        QList<QVariantHash> read;
        if (!source)
            return read;
        QSqlQuery query = source->openQuery(queryName);
        while (query.next()) {
            const QSqlRecord record = query.record();
            QVariantHash row;
            for (int column = 0; column < record.count(); ++column)
                row.insert(record.fieldName(column), record.value(column));
            read.append(row);
        }
        return read;
    };
    return {rows, keyColumn, listColumn};
}
