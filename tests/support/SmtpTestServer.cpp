/*
 * Runs a Python SMTP server script as a child process for a test. Its certificates are made once
 * per run with openssl in a temporary folder, and the server keeps received messages there as
 * numbered files. The constructor picks a port, starts the script, and waits until the script
 * prints READY. The readers then look at the .eml and .json files in that folder, or run the
 * script again to describe a message.
 */
#include "support/SmtpTestServer.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTcpServer>

namespace parvela::test {

namespace {

const QString Python = QStringLiteral("/usr/bin/python3");

QString serverScript()
{
    // The script is found through the PARVELA_SOURCE_DIR environment variable, so that variable
    // must point at the source tree.
    return QDir(qEnvironmentVariable("PARVELA_SOURCE_DIR")).filePath(QStringLiteral("tests/support/smtp_test_server.py"));
}

bool runOpenssl(const QStringList &arguments, const QString &folder)
{
    QProcess openssl;
    openssl.setWorkingDirectory(folder);
    openssl.start(QStringLiteral("openssl"), arguments);
    // A timeout or a nonzero exit code counts as a failure.
    return openssl.waitForFinished(60000) && openssl.exitCode() == 0;
}

TestCertificates makeCertificates(const QString &folder)
{
    QFile extensions(QDir(folder).filePath(QStringLiteral("server.ext")));
    if (extensions.open(QIODevice::WriteOnly))
        extensions.write("subjectAltName=IP:127.0.0.1,DNS:localhost\nbasicConstraints=CA:FALSE\n");
    extensions.close();
    const bool made =
        runOpenssl({QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"), QStringLiteral("rsa:2048"),
                    QStringLiteral("-nodes"), QStringLiteral("-keyout"), QStringLiteral("ca.key"), QStringLiteral("-out"),
                    QStringLiteral("ca.pem"), QStringLiteral("-days"), QStringLiteral("2"), QStringLiteral("-subj"),
                    QStringLiteral("/CN=Parvela test authority")},
                   folder)
        && runOpenssl({QStringLiteral("req"), QStringLiteral("-newkey"), QStringLiteral("rsa:2048"), QStringLiteral("-nodes"),
                       QStringLiteral("-keyout"), QStringLiteral("server.key"), QStringLiteral("-out"),
                       QStringLiteral("server.csr"), QStringLiteral("-subj"), QStringLiteral("/CN=localhost")},
                      folder)
        && runOpenssl({QStringLiteral("x509"), QStringLiteral("-req"), QStringLiteral("-in"), QStringLiteral("server.csr"),
                       QStringLiteral("-CA"), QStringLiteral("ca.pem"), QStringLiteral("-CAkey"), QStringLiteral("ca.key"),
                       QStringLiteral("-CAcreateserial"), QStringLiteral("-out"), QStringLiteral("server.pem"),
                       QStringLiteral("-days"), QStringLiteral("2"), QStringLiteral("-extfile"), QStringLiteral("server.ext")},
                      folder);
    // If any openssl step fails, an empty set of paths is returned.
    if (!made)
        return {};
    const QDir dir(folder);
    return {dir.filePath(QStringLiteral("ca.pem")), dir.filePath(QStringLiteral("server.pem")),
            dir.filePath(QStringLiteral("server.key"))};
}

} // namespace

const TestCertificates &testCertificates()
{
    // These are function statics, so the folder and the certificates are made on the first call
    // and kept until the program ends.
    static QTemporaryDir folder;
    static const TestCertificates certificates = makeCertificates(folder.path());
    return certificates;
}

int SmtpTestServer::freePort()
{
    // Listening on port 0 makes the system pick an unused port. The probe closes when it goes out
    // of scope, which leaves that port free for the server.
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

SmtpTestServer::SmtpTestServer(Mode mode, const QString &user, const QString &password) : m_port(freePort())
{
    // Each mode is passed to the script by name. Any value other than Ssl or StartTls runs as
    // plain.
    const QString modeName = mode == Mode::Ssl ? QStringLiteral("ssl")
                             : mode == Mode::StartTls ? QStringLiteral("starttls")
                                                      : QStringLiteral("plain");
    QStringList arguments{serverScript(), QStringLiteral("serve"), QString::number(m_port), modeName, m_folder.path()};
    const TestCertificates &certificates = testCertificates();
    arguments << certificates.certificate << certificates.key;
    // The password is passed only together with a non-empty user. Without a user the server takes
    // no account.
    if (!user.isEmpty())
        arguments << user << password;
    // The child's error output goes to the test's own error output, while its standard output is
    // read here for the READY line.
    m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_process.start(Python, arguments);
    // Each wait lasts up to 20 seconds for new output. If the process prints nothing more before
    // READY, m_ready stays false and isRunning() reports it.
    while (m_process.waitForReadyRead(20000)) {
        if (m_process.readAll().contains("READY")) {
            m_ready = true;
            break;
        }
    }
}

SmtpTestServer::~SmtpTestServer()
{
    // Closing the child's input is the first request to stop. If it has not ended within 10
    // seconds, it is killed.
    m_process.closeWriteChannel();
    if (!m_process.waitForFinished(10000)) {
        m_process.kill();
        m_process.waitForFinished();
    }
}

int SmtpTestServer::receivedCount() const
{
    // The count is the number of .eml files in the folder.
    return static_cast<int>(QDir(m_folder.path()).entryList({QStringLiteral("*.eml")}).size());
}

QString SmtpTestServer::messageFile(int number) const
{
    // Messages are numbered from 1, so the first one is "1.eml".
    return QDir(m_folder.path()).filePath(QString::number(number) + QStringLiteral(".eml"));
}

QJsonObject SmtpTestServer::envelope(int number) const
{
    QFile file(QDir(m_folder.path()).filePath(QString::number(number) + QStringLiteral(".json")));
    // A missing envelope file gives an empty object.
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QJsonDocument::fromJson(file.readAll()).object();
}

QJsonObject SmtpTestServer::describe(int number) const
{
    QProcess python;
    python.start(Python, {serverScript(), QStringLiteral("describe"), messageFile(number)});
    python.waitForFinished(60000);
    // The script's JSON output is parsed. Output that is not valid JSON gives an empty object.
    return QJsonDocument::fromJson(python.readAllStandardOutput()).object();
}

} // namespace parvela::test
