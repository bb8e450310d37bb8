/*
 * Slices a template path into its file name and its key.
 */
#include "reports/ReportKey.h"

QString ReportFileName(const QString &templatePath)
{
    // With no separator, -1 + 1 = 0, so the whole path is kept.
    const qsizetype slash = qMax(templatePath.lastIndexOf(QLatin1Char('/')), templatePath.lastIndexOf(QLatin1Char('\\')));
    return templatePath.mid(slash + 1);
}

QString ReportKey(const QString &templatePath)
{
    const QString name = ReportFileName(templatePath);
    if (name.isEmpty() || name.front() < QLatin1Char('0') || name.front() > QLatin1Char('9'))
        return {};
    // With no dot, indexOf gives -1, and left(-1) keeps the whole name.
    return name.left(name.indexOf(QLatin1Char('.')));
}
