#include "mail/SmtpMail.h"

#include "core/Localization.h"
#include "mail/MailDraft.h"
#include "platform/mail/AddressList.h"
#include "platform/mail/MailError.h"
#include "platform/mail/MimeMessage.h"
#include "platform/mail/SmtpTransport.h"

#include <QFile>
#include <QRegularExpression>

using namespace parvela::mail;

bool IsHtmlBody(const QString &body)
{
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
    default:
        return LocalizeText(QStringLiteral("El servidor de correo ha rechazado el mensaje."));
    }
}

SmtpSecurity securityOf(const QString &setting)
{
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
    outgoing.fromAddress = mail.fromAddress.trimmed();
    outgoing.to = splitList(mail.to);
    outgoing.cc = splitList(mail.cc);
    outgoing.bcc = splitList(mail.bcc);
    outgoing.subject = mail.subject;
    outgoing.body = mail.body;
    outgoing.htmlBody = IsHtmlBody(mail.body);
    outgoing.attachments = splitList(mail.attachments);
    outgoing.priority = mail.priority == 1 ? MailPriority::High : mail.priority == -1 ? MailPriority::Low : MailPriority::Normal;
    outgoing.readReceipt = mail.receipt != 0;
    return outgoing;
}

void writeLog(const QString &path, const QString &log)
{
    if (path.isEmpty())
        return;
    QFile file(path);
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.write(log.toUtf8());
}

} // namespace

SmtpMailResult SendSmtpMail(const SmtpMailArguments &mail)
{
    const OutgoingMail outgoing = outgoingMail(mail);
    if (outgoing.envelopeRecipients().isEmpty())
        return {false, LocalizeText(QStringLiteral("El correo no tiene destinatarios."))};
    QByteArray message;
    try {
        message = buildMimeMessage(outgoing);
    } catch (const MailError &error) {
        return {false, LocalizeText(error.text()).arg(error.detail())};
    }
    SmtpServer server{mail.server.trimmed(), mail.port, securityOf(mail.security), mail.user, mail.password,
                      mail.trustedCertificates};
    const SmtpOutcome outcome = sendBySmtp(server, outgoing.fromAddress, outgoing.envelopeRecipients(), message);
    writeLog(mail.logFile, outcome.log);
    if (outcome.sent)
        return {true, {}};
    return {false, LocalizeText(QStringLiteral("No se ha podido enviar el correo.")) + QLatin1Char('\n')
                       + failureText(outcome.failure) + QStringLiteral("\n\n") + outcome.reason};
}
