#pragma once

#include "platform/pdf/SigningIdentity.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QList>

namespace parvela::pdf {

// A detached CMS SignedData (DER) over the given pieces of data taken as one: SHA-256, signed
// attributes with the content type, the signing time, the message digest and the ESS
// signing-certificate-v2 attribute; the signer's certificate and its chain included.
// Throws SigningIdentityError when OpenSSL refuses.
QByteArray cmsDetachedSignature(const SigningIdentity &identity, const QList<QByteArrayView> &pieces);

} // namespace parvela::pdf
