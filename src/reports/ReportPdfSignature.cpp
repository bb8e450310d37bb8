/*
 * Decides whether a report's exported PDF is signed, and signs it from the settings row.
 * SignExportedReportPdf wraps SignReportPdf, which checks IsSignedReport itself, so callers need
 * not check first.
 */
#include "reports/ReportPdfSignature.h"

#include "core/Localization.h"
#include "core/MessageDialogs.h"
#include "core/SettingsRow.h"
#include "platform/pdf/SignPdf.h"
#include "platform/text/PathResolver.h"

bool IsSignedReport(const QString &reportKey, const SettingsRow &settings)
{
    // Keys are compared as whole texts, so "2" qualifies and "20" does not; the field, reason,
    // location and contact settings may be empty.
    return (reportKey == QLatin1String("2") || reportKey == QLatin1String("3")) &&
           !settings.text(QStringLiteral("FirmaCertificado")).isEmpty() &&
           !settings.text(QStringLiteral("FirmaCertificadoPassword")).isEmpty();
}

QString SignReportPdf(const QString &reportKey, const QString &pdfFile, const SettingsRow &settings,
                      const QString &dataDir)
{
    if (!IsSignedReport(reportKey, settings))
        return {};
    parvela::pdf::PdfSigningRequest request;
    request.certificateFile = parvela::text::resolvePath(dataDir, settings.text(QStringLiteral("FirmaCertificado")));
    request.password = settings.text(QStringLiteral("FirmaCertificadoPassword"));
    request.fieldName = settings.text(QStringLiteral("FirmaCampo"));
    request.reason = settings.text(QStringLiteral("FirmaRazon"));
    request.location = settings.text(QStringLiteral("FirmaLocalizacion"));
    request.contactInfo = settings.text(QStringLiteral("FirmaContacto"));
    // The same path is passed as both input and output; an empty returned text means success.
    const QString error = parvela::pdf::SignPdf(pdfFile, pdfFile, request);
    if (error.isEmpty())
        return {};
    // The translated lead names the file, followed by a space and the signer's own error text,
    // which is not translated.
    return LocalizeText(QStringLiteral("No se ha podido firmar el PDF %1:")).arg(pdfFile) + QLatin1Char(' ') + error;
}

bool SignExportedReportPdf(const QString &reportKey, const QString &pdfFile, const SettingsRow &settings,
                           const QString &dataDir)
{
    const QString error = SignReportPdf(reportKey, pdfFile, settings, dataDir);
    if (error.isEmpty())
        return true;
    // Only a failure shows a dialog; signed and unsigned reports both return true without one.
    ShowMessageDlg(error, QMessageBox::Critical, QMessageBox::Ok);
    return false;
}
