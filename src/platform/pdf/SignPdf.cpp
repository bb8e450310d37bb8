/*
 * Signs a PDF by appending an incremental update. The input is mapped, and a SignatureUpdate is
 * built with room sized from the signer's certificates. Its /ByteRange is filled, the bytes
 * outside /Contents are signed with cmsDetachedSignature, and the signature is placed in
 * /Contents. The original and the update are then written through a ScratchFile. Every failure is
 * caught and returned as a translated message.
 */
#include "platform/pdf/SignPdf.h"

#include "platform/pdf/CmsSignature.h"
#include "platform/pdf/SignatureUpdate.h"
#include "platform/pdf/SigningIdentity.h"
#include "platform/system/ScratchFile.h"
#include "platform/text/Translate.h"

#include <QFile>

namespace parvela::pdf {

namespace {

// Room for the signature: what OpenSSL writes besides the certificates stays well under 8 KB.
int contentsReserve(const SigningIdentity &identity)
{
    // i2d_X509 with a null output returns the DER length without encoding anything. A 1500-byte
    // certificate and a 2000-byte chain give 8192 + 3500 = 11692 bytes, written as 23384 hex
    // digits.
    int certificates = i2d_X509(identity.certificate.get(), nullptr);
    for (int i = 0; i < sk_X509_num(identity.chain.get()); ++i)
        certificates += i2d_X509(sk_X509_value(identity.chain.get(), i), nullptr);
    return 8192 + certificates;
}

QString writeSigned(const QString &output, const QByteArray &original, const QByteArray &update)
{
    // Both parts go to the scratch file. Only a successful commit puts them at output; any failure
    // falls through to the message.
    system::ScratchFile file(output);
    if (file.isOpen()) {
        file.device()->write(original);
        file.device()->write(update);
        if (file.commit())
            return {};
    }
    return system::cannotWriteMessage(output, file.errorString());
}

} // namespace

QString SignPdf(const QString &input, const QString &output, const PdfSigningRequest &request)
{
    QFile file(input);
    if (!file.open(QIODevice::ReadOnly))
        return text::translate(QStringLiteral("No se puede abrir el archivo %1: %2")).arg(input, file.errorString());
    // Mapped rather than read: the bytes are hashed and written once each, never copied in memory.
    const qint64 size = file.size();
    // An empty file is not mapped, and readAll is also the fallback when mapping fails. original
    // points into the mapping owned by file, which stays in scope until writeSigned returns.
    const uchar *mapped = size > 0 ? file.map(0, size) : nullptr;
    const QByteArray original = mapped ? QByteArray::fromRawData(reinterpret_cast<const char *>(mapped), size)
                                       : file.readAll();
    try {
        const SigningIdentity identity = loadSigningIdentity(request.certificateFile, request.password);
        const SignatureDescription description{request.fieldName, identity.commonName(), request.reason,
                                               request.location, request.contactInfo, request.signingTime};
        SignatureUpdate update(original, description, contentsReserve(identity));
        // The /ByteRange is itself part of the signed bytes, so it must be filled before hashing.
        // Its fixed width means no offset moves.
        update.fillByteRange();
        // Whole-file offsets become offsets in the update: firstEnd is the "<" of /Contents and
        // secondStart is just after its ">". The three views then cover the whole file except the
        // hex signature.
        const qsizetype firstEnd = update.contentsStart() - original.size();
        const qsizetype secondStart = update.contentsEnd() - original.size();
        const QByteArray &bytes = update.bytes();
        const QByteArray signature = cmsDetachedSignature(
            identity, {QByteArrayView(original), QByteArrayView(bytes.constData(), firstEnd),
                       QByteArrayView(bytes.constData() + secondStart, bytes.size() - secondStart)});
        if (!update.fillContents(signature))
            return text::translate(QStringLiteral("La firma no cabe en el espacio reservado del PDF."));
        return writeSigned(output, original, update.bytes());
    } catch (const SigningIdentityError &error) {
        return error.message();
    } catch (const PdfStreamTooLarge &) {
        return text::translate(QStringLiteral("Por seguridad, el PDF «%1» no se firma: uno de sus flujos comprimidos ocuparía más de %2 MB al descomprimirse."))
            .arg(input)
            .arg(MaxDecodedStreamBytes / (1024 * 1024));
    } catch (const PdfFormatError &error) {
        return error.message();
    }
}

} // namespace parvela::pdf
