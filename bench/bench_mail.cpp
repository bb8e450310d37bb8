// A mail with a 20 MB attachment made into a message and sent to an SMTP server on the loopback,
// against curl sending the same finished message to the same server; and the same mail sent as
// the person sends it (SendMail, off the window's thread), with the window's event loop timed
// throughout: its longest stall beside the longest stall of the idle loop. All figures come from
// this run.
#include "core/MessageDialogs.h"
#include "core/SettingsAccess.h"
#include "mail/SendMail.h"
#include "platform/mail/MimeMessage.h"
#include "platform/mail/SmtpTransport.h"
#include "support/RunFigures.h"
#include "support/RunStalls.h"
#include "support/StallWatch.h"
#include "support/SmtpTestServer.h"

#include <QApplication>
#include <QEventLoop>
#include <QFile>
#include <QTimer>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <cstdio>
#include <memory>

using namespace parvela;
using namespace parvela::mail;

namespace {

// 20971520 bytes is a multiple of 4, so bytes.size()/4 quint32 values fill every byte.
constexpr qsizetype AttachmentBytes = 20 * 1024 * 1024;

// Built once and shared by both benchmarks and the stall runs. It holds the attachment on disk,
// the local SMTP server, the mail and the finished message's path.
struct Fixture {
    QTemporaryDir folder;
    std::unique_ptr<test::SmtpTestServer> server;
    OutgoingMail mail;
    QString finishedMessage;

    Fixture() : server(std::make_unique<test::SmtpTestServer>(test::SmtpTestServer::Mode::Plain))
    {
        // The folder is declared first, so it exists when its paths are taken here.
        const QString attachment = folder.filePath(QStringLiteral("informe.pdf"));
        QFile file(attachment);
        file.open(QIODevice::WriteOnly);
        QByteArray bytes(AttachmentBytes, Qt::Uninitialized);
        // The fixed seed 7 gives the attachment the same bytes on every run.
        QRandomGenerator(7).fillRange(reinterpret_cast<quint32 *>(bytes.data()), bytes.size() / 4);
        file.write(bytes);
        file.close();
        mail.fromName = QStringLiteral("Oficina");
        mail.fromAddress = QStringLiteral("oficina@parvela.example");
        mail.to = {QStringLiteral("ana@x.example")};
        mail.subject = QStringLiteral("Informe");
        mail.body = QStringLiteral("<html><body><p>Adjunto el informe.</p></body></html>");
        mail.htmlBody = true;
        mail.attachments = {attachment};
        finishedMessage = folder.filePath(QStringLiteral("finished.eml"));
        QFile finished(finishedMessage);
        finished.open(QIODevice::WriteOnly);
        // The message is built once and stored, so the curl benchmark times sending alone.
        finished.write(buildMimeMessage(mail));
    }
};

Fixture &fixture()
{
    // Function-local static: made on the first call and destroyed at program exit.
    static Fixture instance;
    return instance;
}

void madeAndSent(benchmark::State &state)
{
    Fixture &f = fixture();
    SmtpServer server;
    server.host = QStringLiteral("127.0.0.1");
    server.port = f.server->port();
    for (auto _ : state) {
        // The MIME message is built anew in every iteration, so its making is timed along with the
        // send.
        const SmtpOutcome outcome = sendBySmtp(server, f.mail.fromAddress, f.mail.envelopeRecipients(), buildMimeMessage(f.mail));
        // A failed send marks the benchmark with the transport's reason.
        if (!outcome.sent)
            state.SkipWithError(outcome.reason.toUtf8().constData());
    }
}

void curlSendsTheFinishedMessage(benchmark::State &state)
{
    Fixture &f = fixture();
    // Silent mode, the server's URL and port, one sender, one recipient, and the stored message
    // uploaded with -T.
    const QStringList arguments{QStringLiteral("-s"), QStringLiteral("smtp://127.0.0.1:%1").arg(f.server->port()),
                                QStringLiteral("--mail-from"), f.mail.fromAddress, QStringLiteral("--mail-rcpt"),
                                f.mail.to.first(), QStringLiteral("-T"), f.finishedMessage};
    for (auto _ : state) {
        QProcess curl;
        // A new process each iteration, so its start-up is timed. A wait over 120 seconds or a
        // non-zero exit marks an error.
        curl.start(QStringLiteral("curl"), arguments);
        if (!curl.waitForFinished(120000) || curl.exitCode() != 0)
            state.SkipWithError("curl failed");
    }
}

// One send as the person sends it, started from the loop as a click starts it, under a watch of
// the loop's stalls.
void sendAsThePersonSends(bench::RunStalls &stalls)
{
    Fixture &f = fixture();
    const QHash<QString, QVariant> settings{{"SMTPServidor", "127.0.0.1"}, {"SMTPPuerto", f.server->port()},
                                            {"SMTPEmail", f.mail.fromAddress}, {"SMTPNombre", f.mail.fromName}};
    // Settings are read from this map while the returned object lives, which is to the end of the
    // function.
    const auto source = SettingsSourceHook().replaceFor([&settings](const QString &column) { return settings.value(column); });
    // Any message box is answered Ok without waiting, and its text is written to stderr.
    const auto answers = MessageDlgAnswererHook().replaceFor([](QMessageBox &dialog) {
        std::fprintf(stderr, "unexpected message: %s\n", qPrintable(dialog.text()));
        return int(QMessageBox::Ok);
    });
    MailRequest request;
    request.to = f.mail.to.first();
    request.subject = f.mail.subject;
    request.body = f.mail.body;
    request.attachments = f.mail.attachments.first();
    request.interactive = false;
    bench::StallWatch watch;
    QEventLoop loop;
    // Queued with a zero delay, so SendMail starts once the loop turns, as a click would. The
    // watch sees the loop's stalls while it runs, and quit follows its return.
    QTimer::singleShot(0, [&] {
        SendMail(request, MailEnvironment{});
        loop.quit();
    });
    loop.exec();
    watch.stop();
    stalls.add(watch.longestMs(), watch.watchedMs());
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RegisterBenchmark("curl_sends_finished_20MB", curlSendsTheFinishedMessage)
        ->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
    benchmark::RegisterBenchmark("mail_made_and_sent_20MB", madeAndSent)
        ->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
    bench::CollectingReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // The ratio is printed before the stall runs.
    std::printf("\nRatios measured in this run\n");
    bench::printRatio("mail with a 20 MB attachment made and sent / curl sending it",
                      bench::measuredRatio("mail_made_and_sent_20MB", "curl_sends_finished_20MB"), 1.5);
    bench::RunStalls sendStalls;
    // Five sends, each adding its longest stall and watched time to sendStalls.
    for (int run = 0; run < 5; ++run)
        sendAsThePersonSends(sendStalls);
    sendStalls.print("SMTP send of a 20 MB mail as the person sends it: longest stall, ms", 50);
    // Called only after the stall runs have finished.
    benchmark::Shutdown();
    return 0;
}
