#pragma once

#include <QDateTime>
#include <QString>

namespace parvela::pdf {

// Who signs and what the signature says.
struct PdfSigningRequest {
    QString certificateFile;   // PKCS#12 (.p12/.pfx) or PEM with the private key
    QString password;
    QString fieldName;         // "Signature1" when empty
    QString reason;
    QString location;
    QString contactInfo;
    QDateTime signingTime = QDateTime::currentDateTimeUtc();
};

// Signs the PDF `input` into `output` (which may be the same file): the original bytes followed by
// an incremental update carrying a detached CMS SHA-256 signature over the whole file but the
// signature itself. The result is written to a temporary file beside `output` and renamed over it,
// so on any failure `output` is left as it was. Returns an empty text on success, else the reason,
// in the user's language.
QString SignPdf(const QString &input, const QString &output, const PdfSigningRequest &request);

} // namespace parvela::pdf
