#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>

namespace parvela::mail {

// Importance of a mail as the sender asks for it.
enum class MailPriority { Low = -1, Normal = 0, High = 1 };

// Everything a mail carries before it is made into a message. Blind copies travel only in the
// envelope; they never appear in the message.
struct OutgoingMail {
    QString fromName;
    QString fromAddress;
    QStringList to;
    QStringList cc;
    QStringList bcc;
    QString subject;
    QString body;
    bool htmlBody = false;
    // Files sent with the mail, each as it is on disk.
    QStringList attachments;
    MailPriority priority = MailPriority::Normal;
    bool readReceipt = false;
    // When the message is dated; now when not set.
    QDateTime date;

    // Every address the server delivers to: to, cc and bcc.
    QStringList envelopeRecipients() const { return to + cc + bcc; }
};

} // namespace parvela::mail
