#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace parvela::mail {

// How the connection to the server is protected.
enum class SmtpSecurity {
    None,     // plain text throughout
    Implicit, // TLS from the first byte ("SSL")
    StartTls  // STARTTLS required: a server that does not offer it is refused, never used in plain text
};

struct SmtpServer {
    QString host;
    int port = 0; // 0: the protocol's usual port
    SmtpSecurity security = SmtpSecurity::None;
    // Authentication happens only when a user name is given.
    QString user;
    QString password;
    // The server's certificate is verified against the system's store, or against this file of
    // trusted certificates when it is set.
    QString trustedCertificates;
    int connectTimeoutSeconds = 30;
    int totalTimeoutSeconds = 120;
};

// What became of one send. The log is the conversation with the server with every credential
// hidden; the reason, when it failed, is the server's last refusal or the transport's own error.
struct SmtpOutcome {
    bool sent = false;
    QString reason;
    QString log;
};

// Hands a finished message to the server for every recipient of the envelope.
SmtpOutcome sendBySmtp(const SmtpServer &server, const QString &envelopeFrom, const QStringList &recipients,
                       const QByteArray &message);

} // namespace parvela::mail
