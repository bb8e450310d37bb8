#include "reports/ActiveTemplate.h"

#include "core/ApplicationContext.h"
#include "reports/ReportTemplateStore.h"

QString ActiveTemplateFile(const QString &templatePath)
{
    ApplicationContext *context = CurrentApplicationContext();
    if (!context)
        return QString();
    try {
        return ReportTemplateStore(context->database(), context->dataDir()).templateFile(templatePath).file;
    } catch (const ReportTemplateError &) {
        return QString();
    }
}
