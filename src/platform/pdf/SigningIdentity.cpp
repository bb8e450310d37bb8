/*
 * Loads a private key and its certificate for signing from a PKCS#12 or PEM file with OpenSSL.
 * loadSigningIdentity reads the file, picks fromPem or fromPkcs12 by content, and checks that both
 * key and certificate came out. Each problem goes through fail, which throws SigningIdentityError
 * with the drained OpenSSL error queue attached. All handles are held in unique_ptrs, so they are
 * freed when anything throws.
 */
#include "platform/pdf/SigningIdentity.h"

#include "platform/text/Translate.h"

#include <QFile>
#include <openssl/err.h>
#include <openssl/pem.h>
#include <openssl/pkcs12.h>
#include <openssl/provider.h>

namespace parvela::pdf {

namespace {

// Throws the message, with what OpenSSL has to say about it.
[[noreturn]] void fail(const QString &message)
{
    const QString detail = takeOpenSslErrors();
    // OpenSSL's details are added in parentheses only when the queue had any.
    throw SigningIdentityError(detail.isEmpty() ? message : message + QStringLiteral(" (") + detail + QLatin1Char(')'));
}

struct BioDeleter {
    void operator()(BIO *bio) const { BIO_free(bio); }
};
using Bio = std::unique_ptr<BIO, BioDeleter>;

Bio memoryBio(const QByteArray &bytes)
{
    // The memory BIO reads bytes in place without owning them, so bytes must outlive the Bio.
    return Bio(BIO_new_mem_buf(bytes.constData(), int(bytes.size())));
}

// The legacy provider (RC2, 3DES with SHA-1 PBE of older PKCS#12 files), loaded beside the default
// one once, the first time a file needs it. Both stay loaded for the rest of the run.
bool loadLegacyProvider()
{
    // Once any provider is loaded explicitly, OpenSSL no longer loads the default one on its own,
    // so both are loaded here. The static makes one attempt per run and remembers the result,
    // including a failure.
    static const bool loaded = OSSL_PROVIDER_load(nullptr, "legacy") != nullptr &&
                               OSSL_PROVIDER_load(nullptr, "default") != nullptr;
    return loaded;
}

SigningIdentity fromPkcs12(const QString &path, const QByteArray &bytes, const QByteArray &password)
{
    Bio bio = memoryBio(bytes);
    std::unique_ptr<PKCS12, decltype(&PKCS12_free)> p12(d2i_PKCS12_bio(bio.get(), nullptr), PKCS12_free);
    if (!p12)
        fail(text::translate(QStringLiteral("El certificado %1 no es un archivo PKCS#12 ni PEM.")).arg(path));
    // Checking the MAC first reports a wrong password as such rather than as a parse failure.
    // Files without a MAC skip this check.
    if (PKCS12_mac_present(p12.get()) && !PKCS12_verify_mac(p12.get(), password.constData(), int(password.size())))
        fail(text::translate(QStringLiteral("La contraseña del certificado no es correcta.")));
    EVP_PKEY *key = nullptr;
    X509 *certificate = nullptr;
    STACK_OF(X509) *chain = nullptr;
    bool parsed = PKCS12_parse(p12.get(), password.constData(), &key, &certificate, &chain) == 1;
    // A first failure may come from algorithms only the legacy provider has. The queue is cleared
    // so only the retry's errors are reported.
    if (!parsed && loadLegacyProvider()) {
        ERR_clear_error();
        parsed = PKCS12_parse(p12.get(), password.constData(), &key, &certificate, &chain) == 1;
    }
    // The outputs are wrapped before parsed is checked, so whatever PKCS12_parse returned is freed
    // when fail throws. A missing chain becomes an empty stack.
    SigningIdentity identity{std::unique_ptr<EVP_PKEY, OpenSslDeleter>(key),
                             std::unique_ptr<X509, OpenSslDeleter>(certificate),
                             std::unique_ptr<STACK_OF(X509), OpenSslDeleter>(chain ? chain : sk_X509_new_null())};
    if (!parsed)
        fail(text::translate(QStringLiteral("No se puede leer el certificado %1.")).arg(path));
    return identity;
}

SigningIdentity fromPem(const QString &path, const QByteArray &bytes, const QByteArray &password)
{
    SigningIdentity identity;
    identity.chain.reset(sk_X509_new_null());
    {
        Bio bio = memoryBio(bytes);
        // With a null callback, OpenSSL uses the last argument directly as the passphrase. The
        // scope ends this Bio, so the next one reads from the top again.
        identity.key.reset(PEM_read_bio_PrivateKey(bio.get(), nullptr, nullptr, const_cast<char *>(password.constData())));
    }
    if (!identity.key) {
        // When the key fails to load from text marked ENCRYPTED, the password is taken to be
        // wrong; otherwise the file holds no usable key.
        if (bytes.contains("ENCRYPTED"))
            fail(text::translate(QStringLiteral("La contraseña del certificado no es correcta.")));
        fail(text::translate(QStringLiteral("El certificado %1 no contiene su clave privada.")).arg(path));
    }
    Bio bio = memoryBio(bytes);
    // The first certificate that matches the key becomes the signer's. Every other certificate,
    // including later matches, is pushed onto the chain, which takes ownership.
    while (X509 *certificate = PEM_read_bio_X509(bio.get(), nullptr, nullptr, nullptr)) {
        if (!identity.certificate && X509_check_private_key(certificate, identity.key.get()) == 1)
            identity.certificate.reset(certificate);
        else
            sk_X509_push(identity.chain.get(), certificate);
    }
    ERR_clear_error();   // the end of the file ends the loop with a queued "no start line"
    return identity;
}

} // namespace

QString SigningIdentity::commonName() const
{
    X509_NAME *subject = certificate ? X509_get_subject_name(certificate.get()) : nullptr;
    // A missing certificate or CN gives an empty text; only the first CN entry is used.
    const int index = subject ? X509_NAME_get_index_by_NID(subject, NID_commonName, -1) : -1;
    if (index < 0)
        return {};
    unsigned char *utf8 = nullptr;
    // ASN1_STRING_to_UTF8 allocates a converted copy, freed once the QString is built. A negative
    // length means the conversion failed.
    const int length = ASN1_STRING_to_UTF8(&utf8, X509_NAME_ENTRY_get_data(X509_NAME_get_entry(subject, index)));
    if (length < 0)
        return {};
    const QString name = QString::fromUtf8(reinterpret_cast<const char *>(utf8), length);
    OPENSSL_free(utf8);
    return name;
}

QString takeOpenSslErrors()
{
    QStringList lines;
    // ERR_get_error pops codes oldest first and returns 0 when the queue is empty, so the loop
    // drains it. Each code becomes one text, joined with "; ".
    while (const unsigned long code = ERR_get_error()) {
        char buffer[256];
        ERR_error_string_n(code, buffer, sizeof buffer);
        lines.append(QString::fromLatin1(buffer));
    }
    return lines.join(QStringLiteral("; "));
}

SigningIdentity loadSigningIdentity(const QString &path, const QString &password)
{
    // Clearing the queue first means fail reports only errors from this load.
    ERR_clear_error();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        fail(text::translate(QStringLiteral("No se puede abrir el certificado %1.")).arg(path));
    const QByteArray bytes = file.readAll();
    const QByteArray secret = password.toUtf8();
    // Any "-----BEGIN" marker selects PEM; everything else is tried as PKCS#12.
    SigningIdentity identity = bytes.contains("-----BEGIN") ? fromPem(path, bytes, secret) : fromPkcs12(path, bytes, secret);
    // Catches, for example, a PEM file in which no certificate matches the key.
    if (!identity.key || !identity.certificate)
        fail(text::translate(QStringLiteral("El certificado %1 no contiene una clave privada con su certificado.")).arg(path));
    return identity;
}

} // namespace parvela::pdf
