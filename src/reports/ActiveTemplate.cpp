/*
 * Looks up the file for a report template path through the current application context's template
 * store. It gives an empty string when there is no context or when the store raises
 * ReportTemplateError, which is logged.
 */
#include "reports/ActiveTemplate.h"

#include "core/ApplicationContext.h"
#include "platform/system/LogCategories.h"
#include "reports/ReportTemplateStore.h"

QString ActiveTemplateFile(const QString &templatePath)
{
    ApplicationContext *context = CurrentApplicationContext();
    if (!context)
        return QString();
    try {
        // Only ReportTemplateError is caught here; any other exception from the store reaches the
        // caller.
        return ReportTemplateStore(context->database(), context->dataDir()).templateFile(templatePath).file;
    } catch (const ReportTemplateError &error) {
        // None: the caller tells the person that the report is not there.
        qCInfo(parvela::log::reports) << "No active template for" << templatePath << ":" << error.message();
        return QString();
    }
}
