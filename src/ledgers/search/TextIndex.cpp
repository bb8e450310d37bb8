#include "ledgers/search/TextIndex.h"

#include <QRegularExpression>

TextIndex TextIndex::forTable(const QString &table)
{
    if (table.compare(QLatin1String("DIARIO"), Qt::CaseInsensitive) != 0)
        return {};
    return {QStringLiteral("DIARIO"), QStringLiteral("DIARIO_TEXTO"),
            {QStringLiteral("ID_DIARIO"), QStringLiteral("Punteado"), QStringLiteral("ID_REMITENTES"),
             QStringLiteral("REMITENTESNombre"), QStringLiteral("ID_CONCEPTOS_BASE"), QStringLiteral("CONCEPTOSConcepto"),
             QStringLiteral("CONCEPTOSDetalle"), QStringLiteral("ID_CUENTAS")}};
}

QString TextIndex::tableOf(const QString &sql)
{
    static const QRegularExpression single(
        QStringLiteral(R"(^\s*SELECT\s+[^;]*?\bFROM\s+(\w+)\s*(?:$|WHERE\b|ORDER\s+BY\b))"),
        QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch match = single.match(sql);
    return match.hasMatch() ? match.captured(1) : QString();
}
