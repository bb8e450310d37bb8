#pragma once

#include "platform/system/ShownFailure.h"
#include <QString>
#include <memory>
#include <openssl/evp.h>
#include <openssl/x509.h>

namespace parvela::pdf {

struct OpenSslDeleter {
    void operator()(EVP_PKEY *key) const { EVP_PKEY_free(key); }
    void operator()(X509 *certificate) const { X509_free(certificate); }
    void operator()(STACK_OF(X509) *chain) const { sk_X509_pop_free(chain, X509_free); }
};

// The private key, its certificate and the other certificates of the chain a signature carries.
struct SigningIdentity {
    std::unique_ptr<EVP_PKEY, OpenSslDeleter> key;
    std::unique_ptr<X509, OpenSslDeleter> certificate;
    std::unique_ptr<STACK_OF(X509), OpenSslDeleter> chain;
    // The certificate subject's common name (empty when it has none).
    QString commonName() const;
};

class SigningIdentityError : public system::ShownFailure {
public:
    using ShownFailure::ShownFailure;
};

// Reads a PKCS#12 file (also one protected with the legacy algorithms of older systems, through
// OpenSSL's legacy provider) or a PEM file holding the certificate and its private key (which the
// password decrypts when it is encrypted). Throws SigningIdentityError with the reason.
SigningIdentity loadSigningIdentity(const QString &path, const QString &password);

// OpenSSL's queued errors as one line, emptying the queue.
QString takeOpenSslErrors();

} // namespace parvela::pdf
