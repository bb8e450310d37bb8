#include "support/JournalTemplate.h"

#include "support/CompanyData.h"

#include <QFile>
#include <QRegularExpression>

namespace parvela::bench {

report::TemplateNode journalTemplate()
{
    QFile file(CompanyData::sourceDir() + QStringLiteral("/data/reports/30.fr3"));
    if (!file.open(QIODevice::ReadOnly))
        qFatal("no data/reports/30.fr3 in the source tree");
    QString text = QString::fromUtf8(file.readAll());
    text.replace(QRegularExpression(QStringLiteral(R"(\{\{('?)(.*?)\1\}\})")), QStringLiteral("\\1\\2\\1"));
    return report::readTemplate(text.toUtf8(), QStringLiteral("30.fr3"));
}

} // namespace parvela::bench
