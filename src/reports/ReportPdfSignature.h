#pragma once

#include <QString>

class SettingsRow;

// The reports whose PDF exports are signed: keys "2" and "3", when the settings row names a
// certificate (FirmaCertificado) and its password (FirmaCertificadoPassword).
bool IsSignedReport(const QString &reportKey, const SettingsRow &settings);

// Signs an exported PDF of a report in place when IsSignedReport holds, with the certificate,
// password, field name, reason, location and contact of the settings row (FirmaCertificado,
// FirmaCertificadoPassword, FirmaCampo, FirmaRazon, FirmaLocalizacion, FirmaContacto); a certificate
// named without a folder is looked for in the data folder. Returns an empty text when the file was
// signed or is not to be signed; else the reason, translated, and the file is left as it was.
// The report window calls it after a PDF export, the mail sending after making its PDF.
QString SignReportPdf(const QString &reportKey, const QString &pdfFile, const SettingsRow &settings,
                      const QString &dataDir);

// What the report window does after a PDF export: SignReportPdf, and when the signature fails, the
// reason in an error message. Returns false when it failed.
bool SignExportedReportPdf(const QString &reportKey, const QString &pdfFile, const SettingsRow &settings,
                           const QString &dataDir);
