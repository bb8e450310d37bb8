// A mail request carried out as the settings row says: reviewed in the composer and sent to a
// real SMTP server on the loopback, or handed to the desktop's mail program. The person at the
// composer and at the message dialogs is played by the test.
#include "core/MessageDialogs.h"
#include "core/SettingsAccess.h"
#include "mail/SendMail.h"
#include "support/SmtpTestServer.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QProgressDialog>
#include <QPushButton>
#include <QTcpServer>
#include <QTimer>
#include <QTemporaryDir>
#include <QTest>

using parvela::test::SmtpTestServer;

namespace {

// Builds a MailRequest from its parts. The desktop-road calls leave dataDir empty, while the
// SMTP-road calls pass the temporary data directory where the test later looks for error.txt.
MailRequest request(const QString &to, const QString &attachments, const QString &subject, const QString &body,
                    const QString &dataDir = {})
{
    MailRequest request;
    request.to = to;
    request.attachments = attachments;
    request.subject = subject;
    request.body = body;
    request.dataDir = dataDir;
    return request;
}

// The composer with a person who sends what was filled in (edited by the test) as many times as
// there are answers, then closes the window.
class ScriptedComposer : public MailComposer {
public:
    // The answers are used from the front, one for each time the window is shown.
    explicit ScriptedComposer(QList<bool> answers) : answers(std::move(answers)) {}
    // Keeps the draft and counts the fills. The failure test expects one fill even when the window
    // is shown twice, so a reopened window keeps what was typed instead of being filled again.
    void fill(const MailDraft &draft) override
    {
        filled = draft;
        ++fills;
    }
    void setAddressBook(const QList<AddressBookEntry> &) override {}
    bool runModal() override
    {
        ++shown;
        // True means "send". An empty list reads as the person closing the window, so {true,
        // false} sends once and then gives up.
        return !answers.isEmpty() && answers.takeFirst();
    }
    // Hands back exactly what was filled, so the mail sent is what the person saw unless a test
    // changes filled.
    MailDraft draft() override { return filled; }

    QList<bool> answers;
    MailDraft filled;
    int fills = 0;
    int shown = 0;
};

} // namespace

// Each private slot is one Qt Test function, and init and cleanup run around every one of them.
class TestSendMail : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void composerRoadSendsWhatThePersonSaw();
    void failureIsToldAndTheComposerOpensAgain_data();
    void failureIsToldAndTheComposerOpensAgain();
    void desktopMailProgramGetsTheMail();
    void addressesCannotAddCommands_data();
    void addressesCannotAddCommands();
    void serverRefusalIsToldAsRefusal_data();
    void serverRefusalIsToldAsRefusal();
    void sendCanBeStoppedWhileTheWindowAnswers();

private:
    MailEnvironment environment(QList<bool> answers);
    void serveOn(const SmtpTestServer &server, const QString &security);

    // The settings row, served by column name through the settings hook. A column not inserted
    // here reads as an invalid QVariant.
    QHash<QString, QVariant> m_settings;
    // The text of every message dialog, in the order shown.
    QStringList m_messages;
    QTemporaryDir m_dataDir;
    // Not owned. It is set by the composer factory to the composer it created last.
    ScriptedComposer *m_composer = nullptr;
    QList<bool> m_answers;
    // Held in std::optional so init can install a fresh override and cleanup can remove it for
    // each test function.
    std::optional<parvela::system::HookOverride<SettingsSource>> m_settingsSource;
    std::optional<parvela::system::HookOverride<MessageDlgAnswerer>> m_personAnswers;
};

void TestSendMail::init()
{
    // The default row selects the SMTP road, with CC and BCC copies, high priority and read
    // receipt on, no user or password, and an empty security value. Tests change single columns
    // with insert.
    m_settings = {{"SMTPNativo", false},
                  {"SMTPEmailCC", "copia@x.example"},
                  {"SMTPEmailBCC", "oculta@z.example"},
                  {"SMTPPrioridadAlta", true},
                  {"SMTPConfirmacion", true},
                  {"SMTPNombre", "Oficina"},
                  {"SMTPEmail", "oficina@parvela.example"},
                  {"SMTPUsuario", ""},
                  {"SMTPPassword", ""},
                  {"SMTPTLS", ""}};
    // Every settings lookup made by the mail code is answered from m_settings.
    m_settingsSource.emplace(SettingsSourceHook(), [this](const QString &column) { return m_settings.value(column); });
    m_messages.clear();
    // Every message dialog is answered Ok at once, after its text is recorded, so no dialog blocks
    // a test.
    m_personAnswers.emplace(MessageDlgAnswererHook(), [this](QMessageBox &dialog) {
        m_messages << dialog.text();
        return int(QMessageBox::Ok);
    });
}

void TestSendMail::cleanup()
{
    // Removed in the reverse order of their installation in init.
    m_personAnswers.reset();
    m_settingsSource.reset();
}

MailEnvironment TestSendMail::environment(QList<bool> answers)
{
    MailEnvironment environment;
    // The answers are captured by value, so every composer this factory creates starts with the
    // full list.
    environment.composer = [this, answers]() {
        auto composer = std::make_unique<ScriptedComposer>(answers);
        m_composer = composer.get();
        return composer;
    };
    // The test certificate authority is trusted so that a TLS session with the loopback server can
    // be verified.
    environment.trustedCertificates = parvela::test::testCertificates().authority;
    // On the SMTP road any attempt to start a program ends the test run.
    environment.runner = [](const QString &, const QStringList &) {
        qFatal("no program may be started on the SMTP road");
        return false;
    };
    return environment;
}

// Points the settings row at the loopback server on its port, with the given security value.
void TestSendMail::serveOn(const SmtpTestServer &server, const QString &security)
{
    m_settings.insert("SMTPServidor", "127.0.0.1");
    m_settings.insert("SMTPPuerto", server.port());
    m_settings.insert("SMTPTLS", security);
}

void TestSendMail::composerRoadSendsWhatThePersonSaw()
{
    SmtpTestServer server(SmtpTestServer::Mode::Plain);
    QVERIFY(server.isRunning());
    serveOn(server, QStringLiteral("ssl")); // only "SSL" exactly means TLS: this server speaks plain text
    // The person sends once.
    MailEnvironment env = environment({true});
    // The recipients carry display names in parentheses and a trailing separator. The envelope
    // must hold only the bare addresses.
    SendMail(request("ana@x.example (Ana Pérez); bob@y.example (Bob); ", "", "Información €",
                     "<html><body><p>Hola</p></body></html>", m_dataDir.path()),
             env);

    QCOMPARE(m_composer->fills, 1);
    QCOMPARE(m_composer->filled.cc, QStringLiteral("copia@x.example"));
    QVERIFY(m_composer->filled.highImportance && m_composer->filled.readReceipt);
    // A successful send shows no message.
    QVERIFY(m_messages.isEmpty());
    QCOMPARE(server.receivedCount(), 1);
    const QJsonArray recipients = server.envelope(1).value("to").toArray();
    // The envelope lists the To addresses in order, then the CC copy, then the BCC copy.
    QCOMPARE(recipients.toVariantList(), (QVariantList{"ana@x.example", "bob@y.example", "copia@x.example", "oculta@z.example"}));
    const QJsonObject message = server.describe(1);
    const QJsonObject headers = message.value("headers").toObject();
    QCOMPARE(headers.value("Subject").toString(), QStringLiteral("Información €"));
    QCOMPARE(headers.value("From").toString(), QStringLiteral("Oficina <oficina@parvela.example>"));
    // SMTPPrioridadAlta shows up as X-Priority 1.
    QCOMPARE(headers.value("X-Priority").toString(), QStringLiteral("1"));
    // SMTPConfirmacion asks for a read receipt.
    QVERIFY(headers.contains("Disposition-Notification-To"));
    // A body with a lower-case <html> tag is HTML all the same.
    QCOMPARE(message.value("body").toObject().value("type").toString(), QStringLiteral("multipart/alternative"));
    // error.txt is written in the data directory even after a send that succeeded.
    QVERIFY(QFile::exists(m_dataDir.filePath("error.txt")));
}

void TestSendMail::failureIsToldAndTheComposerOpensAgain_data()
{
    QTest::addColumn<QString>("attachments");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("told");
    // In one row the server refuses the login and the message must quote its 535 code. In the
    // other the attachment is missing and the message must name its path.
    QTest::newRow("wrong password") << QString() << "clave-mala-77" << "535";
    QTest::newRow("missing attachment") << "/no/existe/informe.pdf" << "buena" << "/no/existe/informe.pdf";
}

void TestSendMail::failureIsToldAndTheComposerOpensAgain()
{
    QFETCH(QString, attachments);
    QFETCH(QString, password);
    QFETCH(QString, told);
    // The server takes only the user "usuario" with the password "buena".
    SmtpTestServer server(SmtpTestServer::Mode::StartTls, "usuario", "buena");
    QVERIFY(server.isRunning());
    // The security value "TLS" is paired here with a server in StartTls mode.
    serveOn(server, "TLS");
    m_settings.insert("SMTPUsuario", "usuario");
    m_settings.insert("SMTPPassword", password);
    // The first show sends and fails, and the second show is closed by the person.
    SendMail(request("ana@x.example", attachments, "Asunto", "Texto", m_dataDir.path()), environment({true, false}));

    QCOMPARE(server.receivedCount(), 0);
    QCOMPARE(m_messages.size(), 1);
    QVERIFY2(m_messages.first().contains(told), qPrintable(m_messages.first()));
    QCOMPARE(m_composer->shown, 2); // the same window, with what was typed, until the person gives up
    QCOMPARE(m_composer->fills, 1);
    QFile log(m_dataDir.filePath("error.txt"));
    // The log may be absent. If it exists, it must not hold the password in its raw bytes.
    if (log.open(QIODevice::ReadOnly))
        QVERIFY(!log.readAll().contains(password.toUtf8()));
}

void TestSendMail::desktopMailProgramGetsTheMail()
{
    // SMTPNativo set to true selects the desktop mail program instead of SMTP.
    m_settings.insert("SMTPNativo", true);
    QTemporaryDir files;
    const QString report = files.filePath("informe.pdf");
    // Creates an empty file so that the attachment exists.
    QFile(report).open(QIODevice::WriteOnly);
    QString program;
    QStringList arguments;
    // This is what the runner reports back. Setting it to false below stands for the program
    // failing to start.
    bool answer = true;
    MailEnvironment env;
    env.composer = []() -> std::unique_ptr<MailComposer> {
        qFatal("the desktop road shows no composer");
        return nullptr;
    };
    env.runner = [&](const QString &name, const QStringList &args) {
        program = name;
        arguments = args;
        return answer;
    };
    // Spaces around the addresses and the trailing separator must not reach the program.
    SendMail(request(" ana@x.example ;bob@y.example;", report, "Asunto", "Cuerpo"), env);
    QCOMPARE(program, QStringLiteral("xdg-email"));
    // Each To address gets its own --to. CC and BCC come from the settings row, followed by
    // subject, body and attachment.
    QCOMPARE(arguments, (QStringList{"--to", "ana@x.example", "--to", "bob@y.example", "--cc", "copia@x.example", "--bcc",
                                     "oculta@z.example", "--subject", "Asunto", "--body", "Cuerpo", "--attach", report}));
    QVERIFY(m_messages.isEmpty());

    // A recipient that would read as an option is refused, and named.
    program.clear();
    // The runner is never called, because the entry is refused before any program starts.
    SendMail(request("x@y.z; --attach; /etc/passwd", "", "Asunto", "Cuerpo"), env);
    QVERIFY(program.isEmpty());
    QCOMPARE(m_messages.size(), 1);
    // takeLast empties the list again, so the counts that follow start from zero.
    QVERIFY2(m_messages.takeLast().contains("«--attach»"), "the refused entry is not named");

    answer = false;
    // When the runner reports failure, the person is told once.
    SendMail(request("ana@x.example", "", "Asunto", "Cuerpo"), env);
    QCOMPARE(m_messages.size(), 1);

    program.clear();
    // A missing attachment is caught before the program starts, and the message names its path.
    SendMail(request("ana@x.example", files.filePath("falta.pdf"), "Asunto", "Cuerpo"), env);
    QVERIFY(program.isEmpty());
    QCOMPARE(m_messages.size(), 2);
    QVERIFY(m_messages.last().contains(files.filePath("falta.pdf")));
}

void TestSendMail::addressesCannotAddCommands_data()
{
    QTest::addColumn<QString>("to");
    QTest::addColumn<QString>("copy");
    QTest::addColumn<QString>("named");
    // Each row holds an address with CR LF followed by a command, CR LF followed by a header in
    // the CC setting, or parameters after the closing bracket. The named column is how the message
    // must show the entry, with CR and LF written as \x0d\x0a escapes.
    QTest::newRow("recipient with a command of its own") << "a@b.c>\r\nRCPT TO:<intruso@x.y" << "" << "a@b.c>\\x0d\\x0aRCPT";
    QTest::newRow("copy with a header of its own") << "ana@x.example" << "cc@example.com\r\nX-Injected-CC: yes"
                                                   << "cc@example.com\\x0d\\x0aX-Injected-CC";
    QTest::newRow("parameters after the address") << "ana@x.example> NOTIFY=NEVER" << "" << "NOTIFY=NEVER";
}

void TestSendMail::addressesCannotAddCommands()
{
    QFETCH(QString, to);
    QFETCH(QString, copy);
    QFETCH(QString, named);
    SmtpTestServer server(SmtpTestServer::Mode::Plain);
    QVERIFY(server.isRunning());
    // An empty security value means plain text.
    serveOn(server, QString());
    m_settings.insert("SMTPEmailCC", copy);
    // Removes the log first, so the check below sees only this send.
    QFile::remove(m_dataDir.filePath("error.txt"));
    SendMail(request(to, "", "Asunto", "Texto", m_dataDir.path()), environment({true, false}));
    QCOMPARE(server.receivedCount(), 0);
    QCOMPARE(m_messages.size(), 1);
    // The refusal begins with "Por seguridad" and names the offending entry.
    QVERIFY2(m_messages.first().startsWith("Por seguridad") && m_messages.first().contains(named), qPrintable(m_messages.first()));
    QVERIFY(!QFile::exists(m_dataDir.filePath("error.txt")));  // no conversation with the server at all
}

void TestSendMail::serverRefusalIsToldAsRefusal_data()
{
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("to");
    QTest::addColumn<QString>("reply");
    // Each row pairs a sender and a recipient with the reply line the message must quote.
    QTest::newRow("recipient refused") << "oficina@parvela.example" << "rechazado@x.example" << "550 5.1.1 Buzon inexistente";
    QTest::newRow("message too large") << "oficina@parvela.example" << "grande@x.example" << "552 5.3.4 Mensaje demasiado grande";
    QTest::newRow("sender refused") << "rechazado-oficina@parvela.example" << "ana@x.example" << "555 5.5.4";
}

void TestSendMail::serverRefusalIsToldAsRefusal()
{
    QFETCH(QString, from);
    QFETCH(QString, to);
    QFETCH(QString, reply);
    SmtpTestServer server(SmtpTestServer::Mode::Plain);
    QVERIFY(server.isRunning());
    serveOn(server, QString());
    m_settings.insert("SMTPEmail", from);
    // CC and BCC are cleared so that the refused address is the only recipient.
    m_settings.insert("SMTPEmailCC", "");
    m_settings.insert("SMTPEmailBCC", "");
    SendMail(request(to, "", "Asunto", "Texto", m_dataDir.path()), environment({true, false}));
    QCOMPARE(server.receivedCount(), 0);
    QCOMPARE(m_messages.size(), 1);
    const QString told = m_messages.first();
    // A refusal must not be reported as a failure to connect.
    QVERIFY2(told.contains("El servidor de correo ha rechazado el mensaje.") && !told.contains("conectar"), qPrintable(told));
    QVERIFY2(told.contains("Respuesta del servidor: " + reply), qPrintable(told));
}

// The send runs off the window's thread: the window keeps answering, and "Detener" ends a send
// to a server that never answers at once, not after the connection's time-out.
void TestSendMail::sendCanBeStoppedWhileTheWindowAnswers()
{
    // The server listens but never speaks, so the send waits on a connection that gets no
    // greeting.
    QTcpServer silent;
    QVERIFY(silent.listen(QHostAddress::LocalHost));
    m_settings.insert("SMTPServidor", "127.0.0.1");
    m_settings.insert("SMTPPuerto", int(silent.serverPort()));
    // A 20 ms timer on the window's thread. At least 10 ticks means the event loop ran for about
    // 200 ms or more during the send.
    int ticks = 0;
    QTimer ticking;
    QObject::connect(&ticking, &QTimer::timeout, [&ticks] { ++ticks; });
    ticking.start(20);
    // After 500 ms, clicks the push button of the visible progress dialog to stop the send.
    QTimer::singleShot(500, [] {
        for (QWidget *window : QApplication::topLevelWidgets())
            if (auto *progress = qobject_cast<QProgressDialog *>(window); progress && progress->isVisible())
                progress->findChild<QPushButton *>()->click();
    });
    QElapsedTimer clock;
    clock.start();
    SendMail(request("ana@x.example", "", "Asunto", "Texto", m_dataDir.path()), environment({true, false}));
    // Five seconds is the limit for the stop to take effect.
    QVERIFY2(clock.elapsed() < 5000, "the stop was not heard");
    QVERIFY2(ticks >= 10, "the window's thread did not answer while sending");
    QCOMPARE(m_messages.size(), 1);
    QVERIFY2(m_messages.first().contains("detenido a petición"), qPrintable(m_messages.first()));
}

QTEST_MAIN(TestSendMail)
#include "tst_sendmail.moc"
