#include "core/MailService.h"

#include "core/Localization.h"

#include <stdexcept>

namespace {
MailSenderFunction &installedSender()
{
    static MailSenderFunction sender;
    return sender;
}
} // namespace

void InstallMailSender(MailSenderFunction sender)
{
    installedSender() = std::move(sender);
}

void SendMailRequest(const MailRequest &request)
{
    if (!installedSender())
        throw std::runtime_error(
            LocalizeText(QStringLiteral("El envío de correo aún no está disponible en esta versión.")).toStdString());
    installedSender()(request);
}
