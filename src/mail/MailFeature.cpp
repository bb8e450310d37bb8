/*
 * Registers a mail sender that runs SendMail for each request, with a composer factory that builds
 * a TFormEmail over the active window.
 */
#include "mail/MailFeature.h"

#include "mail/FormEmail.h"
#include "mail/SendMail.h"

#include <QApplication>

void InstallMailFeature()
{
    InstallMailSender([](const MailRequest &request) {
        MailEnvironment environment;
        environment.composer = [] { return std::make_unique<TFormEmail>(QApplication::activeWindow()); };
        SendMail(request, environment);
    });
}
