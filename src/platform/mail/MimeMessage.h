#pragma once

#include "platform/mail/OutgoingMail.h"

#include <QByteArray>

namespace parvela::mail {

// The message of a mail, ready to be sent: UTF-8 texts, CRLF line ends, headers encoded where
// they are not plain ASCII, Date and Message-ID. An HTML body travels with a plain-text
// alternative; its local pictures (file: addresses and absolute paths of files that exist) go
// inside the message as related parts and the HTML names them by "cid:"; a picture whose file is
// missing keeps its reference. Throws MailError, naming the file, when an attachment cannot be
// read: no message leaves without what was attached.
QByteArray buildMimeMessage(const OutgoingMail &mail);

} // namespace parvela::mail
