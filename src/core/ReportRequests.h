#pragma once

#include <QList>
#include <QObject>
#include <QString>

// TFormPreview::ExecuteReport on the report engine: the template at reportFile with the data sets
// bound as frxDBDataset1, frxDBDataset2, ...; written to outputFile as PDF when exportReport and
// exportKind is "PDF", nothing when "MAIL", else shown in the preview window or printed.
void ExecuteReportInReportWindow(const QString &addressBookSql, const QString &dataDir, const QString &reportFile,
                                 bool exportReport, const QString &outputFile, const QString &exportKind,
                                 bool preview, const QList<QObject *> &dataSets, bool printDialog);
