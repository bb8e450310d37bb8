#pragma once

#include <QString>

// One mail for the SMTP server of the settings. Recipients and attachments are ";"-separated
// texts; priority 1 is high importance, -1 low, 0 normal; receipt not 0 asks for a read receipt.
struct SmtpMailArguments {
    QString to;
    QString cc;
    QString bcc;
    QString subject;
    QString body;
    QString attachments;
    QString fromAddress;
    QString fromName;
    QString server;
    QString user;
    QString password;
    // "SSL": TLS from the start; "TLS": STARTTLS, required; anything else: neither.
    QString security;
    int port = 0;
    int priority = 0;
    int receipt = 0;
    // Where the conversation with the server is written after the send, credentials hidden.
    QString logFile;
    // Certificates trusted besides the system's; empty in the program.
    QString trustedCertificates;
};

// What became of it; when not sent, the message tells the person why, in their language. The
// warning, sent or not, says what went wrong beside the send (the log could not be written).
struct SmtpMailResult {
    bool sent = false;
    QString message;
    QString warning;
};

// Makes the message and sends it, off the window's thread and with the offer to stop it
// (RunSmtpSendWhileAnswering): an HTML body (recognised without regard to case) carries its local
// pictures inside; every attachment must be there, or nothing is sent and the message names the
// one that is missing. An address that could add commands to the envelope (unsafeEnvelopeAddress)
// stops the mail before anything is made, and the message names it.
SmtpMailResult SendSmtpMail(const SmtpMailArguments &mail);
