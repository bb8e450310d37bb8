/*
 * Builds a detached CMS signature over data supplied in pieces, streaming each piece into OpenSSL
 * instead of joining the pieces first. The structure is created partial so the signer can be added
 * before the content is fed, then finalised and serialised to DER. Every OpenSSL failure is thrown
 * as a SigningIdentityError that carries OpenSSL's queued errors.
 */
#include "platform/pdf/CmsSignature.h"

#include "platform/text/Translate.h"

#include <openssl/cms.h>

namespace parvela::pdf {

QByteArray cmsDetachedSignature(const SigningIdentity &identity, const QList<QByteArrayView> &pieces)
{
    const auto failed = [] {
        const QString detail = takeOpenSslErrors();
        return SigningIdentityError(text::translate(QStringLiteral("No se puede crear la firma: %1")).arg(detail));
    };
    // CMS_PARTIAL delays finalisation so the signer and content can be supplied afterwards;
    // CMS_BINARY passes the bytes through without line-end conversion.
    const unsigned int flags = CMS_DETACHED | CMS_BINARY | CMS_PARTIAL | CMS_NOSMIMECAP | CMS_CADES;
    std::unique_ptr<CMS_ContentInfo, decltype(&CMS_ContentInfo_free)> cms(
        CMS_sign(nullptr, nullptr, identity.chain.get(), nullptr, flags), CMS_ContentInfo_free);
    if (!cms || !CMS_add1_signer(cms.get(), identity.certificate.get(), identity.key.get(), EVP_sha256(), flags))
        throw failed();
    BIO *content = CMS_dataInit(cms.get(), nullptr);
    if (!content)
        throw failed();
    bool written = true;
    for (QByteArrayView piece : pieces) {
        for (qsizetype at = 0; written && at < piece.size();) {
            // BIO_write takes an int length, so each piece is written in chunks of at most 2^30
            // bytes; a 3 GiB piece takes three writes.
            const int chunk = int(qMin<qsizetype>(piece.size() - at, 1 << 30));
            written = BIO_write(content, piece.data() + at, chunk) == chunk;
            at += chunk;
        }
    }
    const bool finished = written && BIO_flush(content) == 1 && CMS_dataFinal(cms.get(), content) == 1;
    BIO_free_all(content);
    if (!finished)
        throw failed();
    // The first i2d call, with no output buffer, only measures the size; the second call writes
    // into der.
    const int length = i2d_CMS_ContentInfo(cms.get(), nullptr);
    if (length <= 0)
        throw failed();
    QByteArray der(length, '\0');
    auto *out = reinterpret_cast<unsigned char *>(der.data());
    i2d_CMS_ContentInfo(cms.get(), &out);
    return der;
}

} // namespace parvela::pdf
