#include "core/MailService.h"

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
        throw std::runtime_error("El envío de correo aún no está disponible en esta versión.");
    installedSender()(request);
}
