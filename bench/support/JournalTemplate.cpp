/*
 * Loads the journal report template from the source tree with its text marks resolved. It reads
 * the template into a node tree and measures the journal columns the report shows.
 */
#include "support/JournalTemplate.h"

#include "support/CompanyData.h"

#include "platform/db/Database.h"

#include <QFile>
#include <QRegularExpression>
#include <QSqlQuery>

namespace parvela::bench {

QByteArray journalTemplateXml()
{
    QFile file(CompanyData::sourceDir() + QStringLiteral("/data/reports/30.fr3"));
    if (!file.open(QIODevice::ReadOnly))
        qFatal("no data/reports/30.fr3 in the source tree");
    QString text = QString::fromUtf8(file.readAll());
    // Keeps the text inside double braces, with its quotes only when it has both: {{'Fecha'}}
    // becomes 'Fecha' and {{Fecha}} becomes Fecha. The lazy match stops at the first closing
    // braces.
    text.replace(QRegularExpression(QStringLiteral(R"(\{\{('?)(.*?)\1\}\})")), QStringLiteral("\\1\\2\\1"));
    return text.toUtf8();
}

report::TemplateNode journalTemplate()
{
    return report::readTemplate(journalTemplateXml(), QStringLiteral("30.fr3"));
}

double journalReportRowBytes(db::Database &database)
{
    QSqlQuery rows = database.run(QStringLiteral(
        "SELECT ID_DIARIO, Fecha, Importe, REMITENTESNombre, CONCEPTOSConcepto, CONCEPTOSDetalle, ID_CUENTAS FROM DIARIO"));
    const int amount = 2;
    double bytes = 0;
    while (rows.next())
        for (int i = 0; i < 7; ++i)
            bytes += i == amount ? 8.0 : double(rows.value(i).toString().toUtf8().size());
    return bytes;
}

int reportEntries()
{
    const int fromEnvironment = qEnvironmentVariableIntValue("PARVELA_BENCH_REPORT_ENTRIES");
    // qEnvironmentVariableIntValue gives 0 for an unset or unparsable value, so that case, like a
    // negative, falls back to 100000.
    return fromEnvironment > 0 ? fromEnvironment : 100000;
}

} // namespace parvela::bench
