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

// Why a send failed, as far as the program can tell the user in its own words.
enum class SmtpFailure {
    None,
    Connection,       // no server there, or it could not be reached
    Timeout,          // the server did not answer in time
    Certificate,      // the server's certificate is not trusted
    NoStartTls,       // STARTTLS required, the server does not offer it
    Login,            // user or password refused
    Refused,          // the server refused the sender, a recipient or the message
    Other
};

// What became of one send. The log is the conversation with the server with every credential
// hidden; the reason, when it failed, is the server's last refusal or the transport's own error.
struct SmtpOutcome {
    bool sent = false;
    SmtpFailure failure = SmtpFailure::None;
    QString reason;
    QString log;
};

// Hands a finished message to the server for every recipient of the envelope.
SmtpOutcome sendBySmtp(const SmtpServer &server, const QString &envelopeFrom, const QStringList &recipients,
                       const QByteArray &message);

} // namespace parvela::mail
