#pragma once

#include <QJsonObject>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>

namespace parvela::test {

// A certificate authority and a server certificate for 127.0.0.1 and localhost, made with openssl
// the first time they are asked for and kept for the run of the test.
struct TestCertificates {
    QString authority; // the file a client trusts
    QString certificate;
    QString key;
};
const TestCertificates &testCertificates();

// A real SMTP server (aiosmtpd) on 127.0.0.1 for one test: plain, TLS from the first byte or
// STARTTLS, with an account when a user is given. Messages it receives are kept, and are read back
// with Python's email package.
class SmtpTestServer {
public:
    enum class Mode { Plain, Ssl, StartTls };
    explicit SmtpTestServer(Mode mode, const QString &user = {}, const QString &password = {});
    ~SmtpTestServer();

    bool isRunning() const { return m_ready; }
    int port() const { return m_port; }
    int receivedCount() const;
    // The envelope of a received message (1 the first): {"from": ..., "to": [...]}.
    QJsonObject envelope(int number) const;
    // The message as Python's email package reads it: {"headers": {...}, "body": {type, parts, ...}}.
    QJsonObject describe(int number) const;
    QString messageFile(int number) const;

    // A port on 127.0.0.1 where nothing listens.
    static int freePort();

private:
    QTemporaryDir m_folder;
    QProcess m_process;
    int m_port = 0;
    bool m_ready = false;
};

} // namespace parvela::test
