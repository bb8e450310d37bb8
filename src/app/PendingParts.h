#pragma once

// Calls into parts that later work builds. Each declaration names the work that replaces it; the
// definitions in PendingParts.cpp go when that work is merged.

#include <QList>
#include <QObject>
#include <QString>

// The report window (TFormPreview::ExecuteReport of the report window work): runs one report with
// the settings and data sets bound as frxDBDataset1, frxDBDataset2, ...
void ExecuteReportInReportWindow(const QString &addressBookSql, const QString &dataDir, const QString &reportFile,
                                 bool exportReport, const QString &outputFile, const QString &exportKind,
                                 bool preview, const QList<QObject *> &dataSets, bool printDialog);

// The mail sending of the report window (TFormPreview::SendMail of the mail work).
void SendMailInReportWindow(const QString &addressBookSql, const QString &dataDir, const QString &to,
                            const QString &attachments, const QString &subject, const QString &body,
                            bool interactive);
