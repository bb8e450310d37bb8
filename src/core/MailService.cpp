/*
 * Keeps one process-wide mail sender that InstallMailSender replaces, and passes each request to
 * it; with none installed the caller gets a localized ShownFailure.
 */
#include "core/MailService.h"

#include "core/Localization.h"
#include "platform/system/ShownFailure.h"

#include <stdexcept>

namespace {
MailSenderFunction &installedSender()
{
    // Created on first use, so a sender can be installed whatever the order of static
    // initialization.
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
        throw parvela::system::ShownFailure(
            LocalizeText(QStringLiteral("El envío de correo aún no está disponible en esta versión.")));
    installedSender()(request);
}
