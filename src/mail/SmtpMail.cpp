/*
 * Turns SmtpMailArguments into a MIME message, sends it by SMTP on a worker thread, and puts the
 * outcome into words for the person. SendSmtpMail first refuses a mail with no envelope recipient
 * or with an unsafe address, and only then runs makeAndSend under RunSmtpSendWhileAnswering.
 * makeAndSend builds the message, checks the stop flag, sends it and writes the log, and hands
 * back a SendRun with nothing translated. After the thread has ended, SendSmtpMail localises the
 * build error, the log failure or the SMTP outcome into one SmtpMailResult.
 */
#include "mail/SmtpMail.h"

#include "core/Localization.h"
#include "mail/MailDraft.h"
#include "mail/SmtpSendProgress.h"
#include "platform/mail/AddressList.h"
#include "platform/mail/MailError.h"
#include "platform/mail/MimeMessage.h"
#include "platform/mail/SmtpTransport.h"

#include <QFile>
#include <optional>
#include <QRegularExpression>

using namespace parvela::mail;

bool IsHtmlBody(const QString &body)
{
    // A plain substring test, so "<HTML>" and "<html lang=...>" both count.
    return body.contains(QStringLiteral("<html"), Qt::CaseInsensitive);
}

namespace {

QString failureText(SmtpFailure failure)
{
    switch (failure) {
    case SmtpFailure::Connection:
        return LocalizeText(QStringLiteral("No se ha podido conectar con el servidor de correo."));
    case SmtpFailure::Timeout:
        return LocalizeText(QStringLiteral("El servidor de correo no ha respondido a tiempo."));
    case SmtpFailure::Certificate:
        return LocalizeText(QStringLiteral("El certificado del servidor de correo no es de confianza."));
    case SmtpFailure::NoStartTls:
        return LocalizeText(QStringLiteral("El servidor de correo no ofrece una conexión cifrada (STARTTLS)."));
    case SmtpFailure::Login:
        return LocalizeText(QStringLiteral("El servidor de correo ha rechazado el usuario o la contraseña."));
    case SmtpFailure::Stopped:
        return LocalizeText(QStringLiteral("El envío se ha detenido a petición del usuario."));
    // Every failure kind not listed above falls back to this text.
    default:
        return LocalizeText(QStringLiteral("El servidor de correo ha rechazado el mensaje."));
    }
}

SmtpSecurity securityOf(const QString &setting)
{
    // The comparison is exact and case-sensitive, so "ssl" or " SSL" gives no encryption.
    if (setting == QLatin1String("SSL"))
        return SmtpSecurity::Implicit;
    if (setting == QLatin1String("TLS"))
        return SmtpSecurity::StartTls;
    return SmtpSecurity::None;
}

OutgoingMail outgoingMail(const SmtpMailArguments &mail)
{
    OutgoingMail outgoing;
    outgoing.fromName = mail.fromName;
    // Only the sender address is trimmed; the lists are split by splitList.
    outgoing.fromAddress = mail.fromAddress.trimmed();
    outgoing.to = splitList(mail.to);
    outgoing.cc = splitList(mail.cc);
    outgoing.bcc = splitList(mail.bcc);
    outgoing.subject = mail.subject;
    outgoing.body = mail.body;
    // Decided from the body text itself, the same test IsHtmlBody gives the composer.
    outgoing.htmlBody = IsHtmlBody(mail.body);
    outgoing.attachments = splitList(mail.attachments);
    // Any value other than 1 or -1 gives normal, so 2 gives Normal.
    outgoing.priority = mail.priority == 1 ? MailPriority::High : mail.priority == -1 ? MailPriority::Low : MailPriority::Normal;
    outgoing.readReceipt = mail.receipt != 0;
    return outgoing;
}

// Writes the conversation where the settings say; the system's reason when it could not.
QString writeLog(const QString &path, const QString &log)
{
    if (path.isEmpty())
        return {};
    QFile file(path);
    // Truncate replaces an earlier log. A short write counts as a failure the same as a failed
    // open, and the file's error text is returned.
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(log.toUtf8()) == log.toUtf8().size())
        return {};
    return file.errorString();
}

// An address as the person can read it on one line: control characters shown by their code.
QString visibleAddress(const QString &address)
{
    QString shown;
    for (const QChar c : address)
        shown += c.isPrint() ? QString(c) : QStringLiteral("\\x%1").arg(c.unicode(), 2, 16, QLatin1Char('0'));
    return shown;
}

QString unsafeAddressText(const QString &address)
{
    return LocalizeText(QStringLiteral("Por seguridad, el correo no se envía: la dirección «%1» contiene saltos de línea, caracteres de control o los signos < >, que podrían añadir órdenes al envío."))
        .arg(visibleAddress(address));
}

// What the person is told of a failed send: what failed, then the server's own answer and the
// transport's detail, each after a lead in the person's language.
QString failureMessage(const SmtpOutcome &outcome)
{
    QString text = LocalizeText(QStringLiteral("No se ha podido enviar el correo.")) + QLatin1Char('\n') + failureText(outcome.failure);
    // A stop the person asked for needs no server reply or detail, so only the two leading lines
    // are returned.
    if (outcome.failure == SmtpFailure::Stopped)
        return text;
    if (!outcome.serverReply.isEmpty())
        text += QStringLiteral("\n\n") + LocalizeText(QStringLiteral("Respuesta del servidor: %1")).arg(outcome.serverReply);
    if (!outcome.reason.isEmpty())
        text += QStringLiteral("\n") + LocalizeText(QStringLiteral("Detalle técnico: %1")).arg(outcome.reason);
    return text;
}

// What the send thread hands back; nothing in it is translated yet.
struct SendRun {
    // Set only when building the message failed; the outcome then stays default and nothing was
    // sent.
    std::optional<MailError> buildError;
    SmtpOutcome outcome;
    QString logError;
};

SendRun makeAndSend(const SmtpMailArguments &mail, const OutgoingMail &outgoing, SmtpSendControl &control)
{
    SendRun run;
    QByteArray message;
    try {
        message = buildMimeMessage(outgoing);
    } catch (const MailError &error) {
        run.buildError = error;
        return run;
    }
    // A stop asked for while the message was being built ends the run here, before any connection
    // is made.
    if (control.stop) {
        run.outcome.failure = SmtpFailure::Stopped;
        return run;
    }
    SmtpServer server{mail.server.trimmed(), mail.port, securityOf(mail.security), mail.user, mail.password,
                      mail.trustedCertificates};
    run.outcome = sendBySmtp(server, outgoing.fromAddress, outgoing.envelopeRecipients(), message, &control);
    // The log is written whether or not the send succeeded, and a failure to write it is kept
    // apart from the send outcome.
    run.logError = writeLog(mail.logFile, run.outcome.log);
    return run;
}

} // namespace

SmtpMailResult SendSmtpMail(const SmtpMailArguments &mail)
{
    const OutgoingMail outgoing = outgoingMail(mail);
    // Checked first, so no thread or progress window starts for a mail with no envelope recipient.
    if (outgoing.envelopeRecipients().isEmpty())
        return {false, LocalizeText(QStringLiteral("El correo no tiene destinatarios.")), {}};
    // The sender is checked together with the recipients, and the unsafe address that is returned
    // is named in the message.
    const QString unsafe = unsafeEnvelopeAddress(QStringList{outgoing.fromAddress} + outgoing.envelopeRecipients());
    if (!unsafe.isEmpty())
        return {false, unsafeAddressText(unsafe), {}};
    SendRun run;
    // run is written on the worker thread. RunSmtpSendWhileAnswering returns only when the work
    // has ended, so reading run afterwards sees the finished result.
    RunSmtpSendWhileAnswering([&](SmtpSendControl &control) { run = makeAndSend(mail, outgoing, control); });
    if (run.buildError)
        return {false, LocalizeText(run.buildError->text()).arg(run.buildError->detail()), {}};
    // Worked out apart from success, so a sent mail can still carry a warning about its log.
    const QString logWarning = run.logError.isEmpty() ? QString()
        : LocalizeText(QStringLiteral("No se ha podido escribir el registro del envío en «%1»: %2")).arg(mail.logFile, run.logError);
    if (run.outcome.sent)
        return {true, {}, logWarning};
    return {false, failureMessage(run.outcome), logWarning};
}
