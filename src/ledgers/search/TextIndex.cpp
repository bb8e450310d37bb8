/*
 * Describes the one text index the program knows, the one for DIARIO, and rewrites a browse SQL so
 * that the index's matching rowids drive the read. tableOf decides whether a browse reads a single
 * table. drivenSql then puts a subquery over the FTS5 table in place of that table's FROM clause
 * and qualifies a leading SELECT *.
 */
#include "ledgers/search/TextIndex.h"

#include <QRegularExpression>

TextIndex TextIndex::forTable(const QString &table)
{
    // Compared without case, so "diario" gets the same index; every other table gets an empty
    // index, whose isValid is false.
    if (table.compare(QLatin1String("DIARIO"), Qt::CaseInsensitive) != 0)
        return {};
    return {QStringLiteral("DIARIO"), QStringLiteral("DIARIO_TEXTO"),
            {QStringLiteral("ID_DIARIO"), QStringLiteral("Punteado"), QStringLiteral("ID_REMITENTES"),
             QStringLiteral("REMITENTESNombre"), QStringLiteral("ID_CONCEPTOS_BASE"), QStringLiteral("CONCEPTOSConcepto"),
             QStringLiteral("CONCEPTOSDetalle"), QStringLiteral("ID_CUENTAS")},
            QStringLiteral("DIARIO_TEXTO_FUENTE")};
}

parvela::db::TextIndexSource TextIndex::source() const
{
    return {indexTable, view, QStringLiteral("Fila"), QStringLiteral("Texto")};
}

QString TextIndex::tableOf(const QString &sql)
{
    // Matches only SELECT ... FROM T followed by the end, WHERE or ORDER BY: "SELECT * FROM DIARIO
    // ORDER BY rowid" gives DIARIO, while "SELECT * FROM DIARIO JOIN X ..." or "... FROM DIARIO,
    // X" gives empty.
    static const QRegularExpression single(
        QStringLiteral(R"(^\s*SELECT\s+[^;]*?\bFROM\s+(\w+)\s*(?:$|WHERE\b|ORDER\s+BY\b))"),
        QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch match = single.match(sql);
    return match.hasMatch() ? match.captured(1) : QString();
}

QString TextIndex::drivenSql(const QString &sql, const QString &quotedTable, const QString &quotedIndex) const
{
    static const QRegularExpression fromTable(QStringLiteral(R"(\bFROM\s+(\w+)\b)"), QRegularExpression::CaseInsensitiveOption);
    // The newest rows first, as the lists show them, so that the first rows to come are the ones
    // the first screen shows.
    const QString rows = QStringLiteral("FROM (SELECT rowid AS Fila_Indice FROM %1 WHERE %1 MATCH ? ORDER BY rowid DESC) "
                                        "AS Filas_Indice "
                                        "CROSS JOIN %2 ON %2.rowid = Filas_Indice.Fila_Indice")
                             .arg(quotedIndex, quotedTable);
    QString driven = sql;
    // Only the first FROM naming this table is replaced; the loop stops there because the
    // replacement shifts the text that later match positions refer to.
    for (const QRegularExpressionMatch &match : fromTable.globalMatch(driven)) {
        if (match.captured(1).compare(table, Qt::CaseInsensitive) == 0) {
            driven.replace(match.capturedStart(), match.capturedLength(), rows);
            break;
        }
    }
    static const QRegularExpression everyColumn(QStringLiteral(R"(^(\s*SELECT\s+)\*)"),
                                                QRegularExpression::CaseInsensitiveOption);
    // Qualifying * with the table keeps the subquery's Fila_Indice column out of the rows; only a
    // SELECT * at the very start is changed.
    driven.replace(everyColumn, QStringLiteral("\\1") + quotedTable + QStringLiteral(".*"));
    return driven;
}
