#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <atomic>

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

// What another thread sees of a send while it runs, and how it asks the send to stop.
struct SmtpSendControl {
    std::atomic_bool stop{false};
    std::atomic<qint64> bytesSent{0};
    std::atomic<qint64> bytesTotal{0};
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
    UnsafeAddress,    // an address holds what could end the command it is sent in; nothing was sent
    Stopped,          // the person stopped the send
    Other
};

// What became of one send. The log is the conversation with the server with every credential
// hidden. When it failed: the server's last refusal (code and text, as the server wrote it), and
// the transport's own error (or, for an unsafe address, the address).
struct SmtpOutcome {
    bool sent = false;
    SmtpFailure failure = SmtpFailure::None;
    QString reason;
    QString log;
    QString serverReply;
};

// The first address that may not go into an envelope command: one with a line break or another
// control character, or an angle bracket (which would end the address and start parameters of
// the command). Empty when all may.
QString unsafeEnvelopeAddress(const QStringList &addresses);

// Hands a finished message to the server for every recipient of the envelope. Addresses that
// unsafeEnvelopeAddress names stop it before any connection. The control, when given, is read
// and written from the thread of the send.
SmtpOutcome sendBySmtp(const SmtpServer &server, const QString &envelopeFrom, const QStringList &recipients,
                       const QByteArray &message, SmtpSendControl *control = nullptr);

} // namespace parvela::mail
