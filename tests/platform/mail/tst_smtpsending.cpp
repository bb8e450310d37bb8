// Mail made into a message and sent to a real SMTP server on the loopback (aiosmtpd), in each of
// its security modes; what arrives is read back with Python's email package.
#include "platform/mail/AddressList.h"
#include "platform/mail/ImageReferences.h"
#include "platform/mail/MailError.h"
#include "platform/mail/MimeMessage.h"
#include "platform/mail/SmtpTransport.h"
#include "support/SmtpTestServer.h"

#include <QImage>
#include <QJsonArray>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

using namespace parvela::mail;
using parvela::test::SmtpTestServer;

class TestSmtpSending : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void listsAreTrimmed();
    void imageReferences_data();
    void imageReferences();
    void deliversInEverySecurityMode_data();
    void deliversInEverySecurityMode();
    void messageArrivesWhole();
    void refusedSendsSayWhy_data();
    void refusedSendsSayWhy();
    void missingAttachmentStopsTheMessage();

private:
    static QJsonObject partOfType(const QJsonObject &part, const QString &type);
    OutgoingMail sample() const;
    QTemporaryDir m_files;
    QString m_picture;
    QString m_attachment;
};

// The certificate authority must exist, since the TLS rows trust it. The picture and the
// attachment are written once for all tests, with names carrying a space, accents and a euro sign
// to exercise the encoding of names.
void TestSmtpSending::initTestCase()
{
    QVERIFY(!parvela::test::testCertificates().authority.isEmpty());
    m_picture = m_files.filePath(QStringLiteral("logo de prueba.png"));
    QImage picture(8, 8, QImage::Format_RGB32);
    picture.fill(Qt::red);
    QVERIFY(picture.save(m_picture));
    m_attachment = m_files.filePath(QStringLiteral("Información €.pdf"));
    QFile pdf(m_attachment);
    QVERIFY(pdf.open(QIODevice::WriteOnly));
    // "%PDF-1.4\n" is 9 bytes, which with the 5000 filler bytes makes the 5009 that
    // messageArrivesWhole expects as the attachment's size.
    pdf.write(QByteArray("%PDF-1.4\n") + QByteArray(5000, 'x'));
}

void TestSmtpSending::listsAreTrimmed()
{
    // splitList splits on semicolons, trims spaces and tabs from each piece, and drops the empty
    // pieces.
    QCOMPARE(splitList(QStringLiteral(" a@x.es; b@y.es ;;\t;")), (QStringList{QStringLiteral("a@x.es"), QStringLiteral("b@y.es")}));
    // headerSafe removes CR and LF so the value cannot start a new header line. The text after
    // them is kept, joined on.
    QCOMPARE(headerSafe(QStringLiteral("Hola\r\nBcc: z@z.es")), QStringLiteral("HolaBcc: z@z.es"));
}

void TestSmtpSending::imageReferences_data()
{
    QTest::addColumn<QString>("html");
    QTest::addColumn<QStringList>("references");
    // Tag and attribute names match in any letter case, while a src in single quotes is not
    // collected.
    QTest::newRow("upper-case tag") << "<IMG SRC=\"file:///a.png\">" << QStringList{"file:///a.png"};
    QTest::newRow("single quotes ignored") << "<img src='a.png'>" << QStringList{};
    // All img sources come first, in document order, then the table backgrounds, even though the
    // table appears earlier in the text.
    QTest::newRow("pictures, then table backgrounds")
        << "<table background=\"/t/b.png\"><tr><td><img alt=x src=\"http://w/a.png\"></td></tr></table>"
        << QStringList{"http://w/a.png", "/t/b.png"};
    QTest::newRow("duplicates kept") << "<img src=\"a.png\"><img src=\"a.png\">" << QStringList{"a.png", "a.png"};
}

void TestSmtpSending::imageReferences()
{
    QFETCH(QString, html);
    QFETCH(QStringList, references);
    QCOMPARE(collectImageReferences(html), references);
    // File URLs are turned into local paths with their percent-escapes decoded. Any other scheme
    // gives an empty string.
    QCOMPARE(localFileOfReference(QStringLiteral("file:///tmp/a%20b.png")), QStringLiteral("/tmp/a b.png"));
    QCOMPARE(localFileOfReference(QStringLiteral("http://w/a.png")), QString());
}

// The sample has recipients of all three kinds, so the tests can check that the Bcc address
// reaches the envelope but never the headers.
OutgoingMail TestSmtpSending::sample() const
{
    OutgoingMail mail;
    mail.fromName = QStringLiteral("Información €");
    mail.fromAddress = QStringLiteral("yo@parvela.example");
    mail.to = {QStringLiteral("ana@x.example"), QStringLiteral("bob@y.example")};
    mail.cc = {QStringLiteral("copia@x.example")};
    mail.bcc = {QStringLiteral("oculta@z.example")};
    mail.subject = QStringLiteral("Información €");
    mail.body = QStringLiteral("Canción de prueba"); // fits in Latin-1, and still travels as UTF-8
    return mail;
}

void TestSmtpSending::deliversInEverySecurityMode_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("security");
    QTest::addColumn<QString>("user");
    QTest::newRow("plain") << int(SmtpTestServer::Mode::Plain) << int(SmtpSecurity::None) << QString();
    QTest::newRow("TLS from the start, with AUTH") << int(SmtpTestServer::Mode::Ssl) << int(SmtpSecurity::Implicit)
                                                   << QStringLiteral("usuario");
    QTest::newRow("STARTTLS, with AUTH") << int(SmtpTestServer::Mode::StartTls) << int(SmtpSecurity::StartTls)
                                         << QStringLiteral("usuario");
}

void TestSmtpSending::deliversInEverySecurityMode()
{
    QFETCH(int, mode);
    QFETCH(int, security);
    QFETCH(QString, user);
    SmtpTestServer server(SmtpTestServer::Mode(mode), user, QStringLiteral("s3cr3t-clave"));
    QVERIFY(server.isRunning());
    const OutgoingMail mail = sample();
    // The user and password are passed even in the plain row, where the user is empty.
    SmtpServer settings{QStringLiteral("127.0.0.1"), server.port(), SmtpSecurity(security), user,
                        QStringLiteral("s3cr3t-clave"), parvela::test::testCertificates().authority};
    const SmtpOutcome outcome = sendBySmtp(settings, mail.fromAddress, mail.envelopeRecipients(), buildMimeMessage(mail));
    QVERIFY2(outcome.sent, qPrintable(outcome.reason));
    QCOMPARE(server.receivedCount(), 1);
    // The log must not carry even the start of the password.
    QVERIFY(!outcome.log.contains(QStringLiteral("s3cr3t")));
    const QJsonArray recipients = server.envelope(1).value(QStringLiteral("to")).toArray();
    // The envelope holds two To addresses, one Cc and one Bcc, with the Bcc address last.
    QCOMPARE(recipients.size(), 4);
    QCOMPARE(recipients.last().toString(), QStringLiteral("oculta@z.example"));
    const QJsonObject body = server.describe(1).value(QStringLiteral("body")).toObject();
    QCOMPARE(body.value(QStringLiteral("text")).toString().trimmed(), QStringLiteral("Canción de prueba"));
}

// Searches depth-first: the part itself, then each child in order. It returns the first part whose
// type matches, or an empty object, which callers treat as not found.
QJsonObject TestSmtpSending::partOfType(const QJsonObject &part, const QString &type)
{
    if (part.value(QStringLiteral("type")).toString() == type)
        return part;
    for (const QJsonValue &child : part.value(QStringLiteral("parts")).toArray()) {
        const QJsonObject found = partOfType(child.toObject(), type);
        if (!found.isEmpty())
            return found;
    }
    return {};
}

void TestSmtpSending::messageArrivesWhole()
{
    SmtpTestServer server(SmtpTestServer::Mode::Plain);
    QVERIFY(server.isRunning());
    OutgoingMail mail = sample();
    // The CR LF in the subject must be removed, leaving the injected text glued to the subject on
    // the same line.
    mail.subject = QStringLiteral("Información €\r\nX-Injected: sí");
    const QString pictureUrl = QUrl::fromLocalFile(m_picture).toString(QUrl::FullyEncoded);
    const QString longLine(2000, QLatin1Char('w'));
    mail.htmlBody = true;
    // The body holds the same local picture twice, a missing file, a remote picture, a line
    // starting with a dot, and a 2000-character line.
    mail.body = QStringLiteral("<html><body><p>Información €</p><img src=\"%1\"><img src=\"%1\">"
                               "<img src=\"file:///no/existe.png\"><img src=\"http://web.example/a.png\">"
                               "<pre>\n.una línea con punto\n%2\n</pre></body></html>")
                    .arg(pictureUrl, longLine);
    mail.attachments = {m_attachment};
    mail.priority = MailPriority::High;
    mail.readReceipt = true;
    SmtpServer plain;
    plain.host = QStringLiteral("127.0.0.1");
    plain.port = server.port();
    const SmtpOutcome outcome = sendBySmtp(plain, mail.fromAddress,
                                           mail.envelopeRecipients(), buildMimeMessage(mail));
    QVERIFY2(outcome.sent, qPrintable(outcome.reason));

    const QJsonObject message = server.describe(1);
    const QJsonObject headers = message.value(QStringLiteral("headers")).toObject();
    QCOMPARE(headers.value(QStringLiteral("Subject")).toString(), QStringLiteral("Información €X-Injected: sí"));
    QCOMPARE(headers.value(QStringLiteral("From")).toString(), QStringLiteral("Información € <yo@parvela.example>"));
    QCOMPARE(headers.value(QStringLiteral("To")).toString(), QStringLiteral("ana@x.example, bob@y.example"));
    QCOMPARE(headers.value(QStringLiteral("Cc")).toString(), QStringLiteral("copia@x.example"));
    QVERIFY(!headers.contains(QStringLiteral("Bcc")));
    QCOMPARE(headers.value(QStringLiteral("X-Priority")).toString(), QStringLiteral("1"));
    QVERIFY(headers.value(QStringLiteral("Disposition-Notification-To")).toString().contains(mail.fromAddress));
    QVERIFY(headers.contains(QStringLiteral("Date")) && headers.contains(QStringLiteral("Message-ID")));
    QFile raw(server.messageFile(1));
    QVERIFY(raw.open(QIODevice::ReadOnly));
    // The raw file is searched so that no line anywhere in the message begins with the injected
    // header name.
    QVERIFY(!raw.readAll().contains("\nX-Injected:"));

    // mixed [ alternative [ plain, related [ html, picture, picture ] ], attachment ]
    const QJsonObject body = message.value(QStringLiteral("body")).toObject();
    QCOMPARE(body.value(QStringLiteral("type")).toString(), QStringLiteral("multipart/mixed"));
    // The attachment is the second part of multipart/mixed, after the alternative.
    const QJsonObject attachment = body.value(QStringLiteral("parts")).toArray().at(1).toObject();
    QCOMPARE(attachment.value(QStringLiteral("filename")).toString(), QStringLiteral("Información €.pdf"));
    QCOMPARE(attachment.value(QStringLiteral("disposition")).toString(), QStringLiteral("attachment"));
    QCOMPARE(attachment.value(QStringLiteral("size")).toInt(), 5009);
    QVERIFY(!partOfType(body, QStringLiteral("multipart/alternative")).isEmpty());
    const QString plainText = partOfType(body, QStringLiteral("text/plain")).value(QStringLiteral("text")).toString();
    QVERIFY(plainText.contains(longLine) && plainText.contains(QStringLiteral("Información €")));
    // The plain alternative must not carry U+FFFC, the object replacement character that Qt puts
    // in plain text where an image was.
    QVERIFY(!plainText.contains(QChar(0xFFFC)));
    const QJsonArray related = partOfType(body, QStringLiteral("multipart/related")).value(QStringLiteral("parts")).toArray();
    // There are three related parts: the HTML and two pictures, one for each reference to the
    // local file, even though both references point to the same file. The missing file and the
    // remote picture add none.
    QCOMPARE(related.size(), 3);
    const QString html = related.at(0).toObject().value(QStringLiteral("text")).toString();
    for (int i = 1; i < 3; ++i) {
        const QJsonObject picture = related.at(i).toObject();
        QCOMPARE(picture.value(QStringLiteral("type")).toString(), QStringLiteral("image/png"));
        QString cid = picture.value(QStringLiteral("cid")).toString();
        // The first and last characters, the angle brackets of the Content-ID, are cut off before
        // the value is compared with the cid: reference.
        cid = cid.mid(1, cid.size() - 2);
        QVERIFY2(html.contains(QStringLiteral("src=\"cid:") + cid + QLatin1Char('"')), qPrintable(html));
    }
    // Only the local picture's URL is replaced. The missing file and the remote picture keep their
    // src as written.
    QVERIFY(!html.contains(pictureUrl));
    QVERIFY(html.contains(QStringLiteral("src=\"file:///no/existe.png\"")));
    QVERIFY(html.contains(QStringLiteral("src=\"http://web.example/a.png\"")));
    // The line that starts with a dot and the 2000-character line must arrive intact after the
    // transport and the server's parsing.
    QVERIFY(html.contains(QStringLiteral("\n.una línea con punto\n") + longLine + QLatin1Char('\n')));
    QVERIFY(html.contains(QStringLiteral("Información €")));
}

// Each row names the failure kind expected and a text that the reason or the server's reply must
// contain. An empty text matches anything.
void TestSmtpSending::refusedSendsSayWhy_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("security");
    QTest::addColumn<QString>("password");
    QTest::addColumn<bool>("trustTestAuthority");
    QTest::addColumn<QString>("reason");
    QTest::addColumn<int>("failure");
    QTest::newRow("STARTTLS required, not offered") << int(SmtpTestServer::Mode::Plain) << int(SmtpSecurity::StartTls)
                                                    << QString() << true << QString() << int(SmtpFailure::NoStartTls);
    QTest::newRow("wrong password") << int(SmtpTestServer::Mode::StartTls) << int(SmtpSecurity::StartTls)
                                    << QStringLiteral("mala-clave-9") << true << QStringLiteral("535")
                                    << int(SmtpFailure::Login);
    QTest::newRow("certificate of an unknown authority") << int(SmtpTestServer::Mode::Ssl) << int(SmtpSecurity::Implicit)
                                                         << QString() << false << QString() << int(SmtpFailure::Certificate);
    // A mode of -1 starts no server, and the settings then point at a free port, so the connection
    // is refused.
    QTest::newRow("closed port") << -1 << int(SmtpSecurity::None) << QString() << true << QString()
                                 << int(SmtpFailure::Connection);
}

void TestSmtpSending::refusedSendsSayWhy()
{
    QFETCH(int, mode);
    QFETCH(int, security);
    QFETCH(QString, password);
    QFETCH(bool, trustTestAuthority);
    QFETCH(QString, reason);
    QFETCH(int, failure);
    std::unique_ptr<SmtpTestServer> server;
    if (mode >= 0) {
        server = std::make_unique<SmtpTestServer>(SmtpTestServer::Mode(mode), QStringLiteral("usuario"),
                                                  QStringLiteral("buena-clave"));
        QVERIFY(server->isRunning());
    }
    // A user is set only when the row gives a password. The test authority is trusted unless the
    // row says otherwise.
    SmtpServer settings{QStringLiteral("127.0.0.1"), server ? server->port() : SmtpTestServer::freePort(),
                        SmtpSecurity(security), password.isEmpty() ? QString() : QStringLiteral("usuario"), password,
                        trustTestAuthority ? parvela::test::testCertificates().authority : QString()};
    const OutgoingMail mail = sample();
    const SmtpOutcome outcome = sendBySmtp(settings, mail.fromAddress, mail.envelopeRecipients(), buildMimeMessage(mail));
    QVERIFY(!outcome.sent);
    QCOMPARE(int(outcome.failure), failure);
    QVERIFY(!outcome.reason.isEmpty());
    // The end of the log is printed only when the text check is about to fail, to show what the
    // exchange looked like.
    if (!(outcome.reason + outcome.serverReply).contains(reason))
        qDebug().noquote() << outcome.log.right(1500);
    QVERIFY2((outcome.reason + outcome.serverReply).contains(reason), qPrintable(outcome.reason + outcome.serverReply));
    if (server)
        QCOMPARE(server->receivedCount(), 0);
    if (!password.isEmpty()) {
        QVERIFY(!outcome.log.contains(password));
        QVERIFY(!outcome.log.contains(QString::fromLatin1(password.toUtf8().toBase64())));
        // This is the AUTH PLAIN blob for the wrong-password row: 1 + 7 + 1 + 12 bytes make 21.
        // Only that row reaches this check, since the other rows give no password.
        QVERIFY(!outcome.log.contains(QString::fromLatin1(QByteArray("\0usuario\0mala-clave-9", 21).toBase64())));
    }
}

// The first attachment exists and the second does not. The MailError must name the missing path,
// and no message may be returned.
void TestSmtpSending::missingAttachmentStopsTheMessage()
{
    OutgoingMail mail = sample();
    mail.attachments = {m_attachment, m_files.filePath(QStringLiteral("falta.pdf"))};
    try {
        buildMimeMessage(mail);
        QFAIL("a message was made without its attachment");
    } catch (const MailError &error) {
        QCOMPARE(error.detail(), m_files.filePath(QStringLiteral("falta.pdf")));
    }
}

QTEST_MAIN(TestSmtpSending)
#include "tst_smtpsending.moc"
