#pragma once

#include "platform/system/ProcessHook.h"

#include <QList>
#include <QObject>
#include <QString>
#include <functional>

// TFormPreview::ExecuteReport on the report engine: the template at reportFile with the data sets
// bound as frxDBDataset1, frxDBDataset2, ...; written to outputFile as PDF when exportReport and
// exportKind is "PDF", nothing when "MAIL", else shown in the preview window or printed.
// Where a report path's template is read from: the file to load, or empty when there is none. The
// shell installs the reports' own (files, or the table INFORMES); without one the path's file is read.
using ReportTemplateLocator = std::function<QString(const QString &templatePath)>;
parvela::system::ProcessHook<ReportTemplateLocator> &ReportTemplateLocatorHook();

void ExecuteReportInReportWindow(const QString &addressBookSql, const QString &dataDir, const QString &reportFile,
                                 bool exportReport, const QString &outputFile, const QString &exportKind,
                                 bool preview, const QList<QObject *> &dataSets, bool printDialog);
