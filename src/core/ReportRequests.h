#pragma once

#include "platform/system/ProcessHook.h"

#include <QList>
#include <QObject>
#include <QString>
#include <functional>
#include <memory>
#include <vector>

namespace parvela::report {
class ReportEngine;
}
namespace parvela::script {
class DataSetAdapter;
}

// Where a report path's template is read from: the file to load, or empty when there is none. The
// shell installs the reports' own (files, or the table INFORMES); without one the path's file is read.
using ReportTemplateLocator = std::function<QString(const QString &templatePath)>;
parvela::system::ProcessHook<ReportTemplateLocator> &ReportTemplateLocatorHook();

// TFormPreview::ExecuteReport on the report engine: the template at reportFile with the data sets
// bound as frxDBDataset1, frxDBDataset2, ...; written to outputFile as PDF when exportReport and
// exportKind is "PDF", nothing when "MAIL", else shown in the preview window or printed.
void ExecuteReportInReportWindow(const QString &addressBookSql, const QString &dataDir, const QString &reportFile,
                                 bool exportReport, const QString &outputFile, const QString &exportKind,
                                 bool preview, const QList<QObject *> &dataSets, bool printDialog);

// One request to the report window, as the data module passes it on.
struct ReportRequest {
    QString addressBookSql;
    QString dataDir;
    QString reportFile;
    bool exportReport = false;
    QString outputFile;
    QString exportKind;
    bool preview = true;
    QList<QObject *> dataSets;
    bool printDialog = false;
};

// The reports feature installs its window; without one the engine's plain preview serves.
using ReportWindowFunction = std::function<void(const ReportRequest &request)>;
parvela::system::ProcessHook<ReportWindowFunction> &ReportWindowHook();

// Binds the caller's data sets to an engine under the names frxDBDataset1, frxDBDataset2, ...,
// gives it the program's connection and the global script unit. The settings row is bound as a
// one-row data set of its own; the returned copies must live as long as the engine.
std::vector<std::unique_ptr<parvela::script::DataSetAdapter>> BindReportData(parvela::report::ReportEngine &engine,
                                                                             const QList<QObject *> &dataSets);
