// A mail request carried out as the settings row says: reviewed in the composer and sent to a
// real SMTP server on the loopback, or handed to the desktop's mail program. The person at the
// composer and at the message dialogs is played by the test.
#include "core/MessageDialogs.h"
#include "core/SettingsAccess.h"
#include "mail/SendMail.h"
#include "support/SmtpTestServer.h"

#include <QFile>
#include <QJsonArray>
#include <QTemporaryDir>
#include <QTest>

using parvela::test::SmtpTestServer;

namespace {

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
    explicit ScriptedComposer(QList<bool> answers) : answers(std::move(answers)) {}
    void fill(const MailDraft &draft) override
    {
        filled = draft;
        ++fills;
    }
    void setAddressBook(const QList<AddressBookEntry> &) override {}
    bool runModal() override
    {
        ++shown;
        return !answers.isEmpty() && answers.takeFirst();
    }
    MailDraft draft() override { return filled; }

    QList<bool> answers;
    MailDraft filled;
    int fills = 0;
    int shown = 0;
};

} // namespace

class TestSendMail : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void composerRoadSendsWhatThePersonSaw();
    void failureIsToldAndTheComposerOpensAgain_data();
    void failureIsToldAndTheComposerOpensAgain();
    void desktopMailProgramGetsTheMail();

private:
    MailEnvironment environment(QList<bool> answers);
    void serveOn(const SmtpTestServer &server, const QString &security);

    QHash<QString, QVariant> m_settings;
    QStringList m_messages;
    QTemporaryDir m_dataDir;
    ScriptedComposer *m_composer = nullptr;
    QList<bool> m_answers;
    std::optional<parvela::system::HookOverride<SettingsSource>> m_settingsSource;
    std::optional<parvela::system::HookOverride<MessageDlgAnswerer>> m_personAnswers;
};

void TestSendMail::init()
{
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
    m_settingsSource.emplace(SettingsSourceHook(), [this](const QString &column) { return m_settings.value(column); });
    m_messages.clear();
    m_personAnswers.emplace(MessageDlgAnswererHook(), [this](QMessageBox &dialog) {
        m_messages << dialog.text();
        return int(QMessageBox::Ok);
    });
}

void TestSendMail::cleanup()
{
    m_personAnswers.reset();
    m_settingsSource.reset();
}

MailEnvironment TestSendMail::environment(QList<bool> answers)
{
    MailEnvironment environment;
    environment.composer = [this, answers]() {
        auto composer = std::make_unique<ScriptedComposer>(answers);
        m_composer = composer.get();
        return composer;
    };
    environment.trustedCertificates = parvela::test::testCertificates().authority;
    environment.runner = [](const QString &, const QStringList &) {
        qFatal("no program may be started on the SMTP road");
        return false;
    };
    return environment;
}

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
    MailEnvironment env = environment({true});
    SendMail(request("ana@x.example (Ana Pérez); bob@y.example (Bob); ", "", "Información €",
                     "<html><body><p>Hola</p></body></html>", m_dataDir.path()),
             env);

    QCOMPARE(m_composer->fills, 1);
    QCOMPARE(m_composer->filled.cc, QStringLiteral("copia@x.example"));
    QVERIFY(m_composer->filled.highImportance && m_composer->filled.readReceipt);
    QVERIFY(m_messages.isEmpty());
    QCOMPARE(server.receivedCount(), 1);
    const QJsonArray recipients = server.envelope(1).value("to").toArray();
    QCOMPARE(recipients.toVariantList(), (QVariantList{"ana@x.example", "bob@y.example", "copia@x.example", "oculta@z.example"}));
    const QJsonObject message = server.describe(1);
    const QJsonObject headers = message.value("headers").toObject();
    QCOMPARE(headers.value("Subject").toString(), QStringLiteral("Información €"));
    QCOMPARE(headers.value("From").toString(), QStringLiteral("Oficina <oficina@parvela.example>"));
    QCOMPARE(headers.value("X-Priority").toString(), QStringLiteral("1"));
    QVERIFY(headers.contains("Disposition-Notification-To"));
    // A body with a lower-case <html> tag is HTML all the same.
    QCOMPARE(message.value("body").toObject().value("type").toString(), QStringLiteral("multipart/alternative"));
    QVERIFY(QFile::exists(m_dataDir.filePath("error.txt")));
}

void TestSendMail::failureIsToldAndTheComposerOpensAgain_data()
{
    QTest::addColumn<QString>("attachments");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("told");
    QTest::newRow("wrong password") << QString() << "clave-mala-77" << "535";
    QTest::newRow("missing attachment") << "/no/existe/informe.pdf" << "buena" << "/no/existe/informe.pdf";
}

void TestSendMail::failureIsToldAndTheComposerOpensAgain()
{
    QFETCH(QString, attachments);
    QFETCH(QString, password);
    QFETCH(QString, told);
    SmtpTestServer server(SmtpTestServer::Mode::StartTls, "usuario", "buena");
    QVERIFY(server.isRunning());
    serveOn(server, "TLS");
    m_settings.insert("SMTPUsuario", "usuario");
    m_settings.insert("SMTPPassword", password);
    SendMail(request("ana@x.example", attachments, "Asunto", "Texto", m_dataDir.path()), environment({true, false}));

    QCOMPARE(server.receivedCount(), 0);
    QCOMPARE(m_messages.size(), 1);
    QVERIFY2(m_messages.first().contains(told), qPrintable(m_messages.first()));
    QCOMPARE(m_composer->shown, 2); // the same window, with what was typed, until the person gives up
    QCOMPARE(m_composer->fills, 1);
    QFile log(m_dataDir.filePath("error.txt"));
    if (log.open(QIODevice::ReadOnly))
        QVERIFY(!log.readAll().contains(password.toUtf8()));
}

void TestSendMail::desktopMailProgramGetsTheMail()
{
    m_settings.insert("SMTPNativo", true);
    QTemporaryDir files;
    const QString report = files.filePath("informe.pdf");
    QFile(report).open(QIODevice::WriteOnly);
    QString program;
    QStringList arguments;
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
    SendMail(request(" ana@x.example ;bob@y.example;", report, "Asunto", "Cuerpo"), env);
    QCOMPARE(program, QStringLiteral("xdg-email"));
    QCOMPARE(arguments, (QStringList{"--cc", "copia@x.example", "--bcc", "oculta@z.example", "--subject", "Asunto",
                                     "--body", "Cuerpo", "--attach", report, "ana@x.example", "bob@y.example"}));
    QVERIFY(m_messages.isEmpty());

    answer = false;
    SendMail(request("ana@x.example", "", "Asunto", "Cuerpo"), env);
    QCOMPARE(m_messages.size(), 1);

    program.clear();
    SendMail(request("ana@x.example", files.filePath("falta.pdf"), "Asunto", "Cuerpo"), env);
    QVERIFY(program.isEmpty());
    QCOMPARE(m_messages.size(), 2);
    QVERIFY(m_messages.last().contains(files.filePath("falta.pdf")));
}

QTEST_MAIN(TestSendMail)
#include "tst_sendmail.moc"
