#pragma once

#include "core/MailService.h"
#include "mail/MailDraft.h"
#include "platform/mail/DesktopMailClient.h"

// What sending needs from around it: the composer window and the way programs are started.
struct MailEnvironment {
    MailComposerFactory composer;
    parvela::mail::ProcessRunner runner = parvela::mail::runProcess;
    // Certificates trusted besides the system's; empty in the program.
    QString trustedCertificates;
};

// Sends one mail as the settings row says: with SMTPNativo set, the desktop's mail program gets
// it; otherwise the person reviews it in the composer and it leaves by SMTP. Every failure is told
// with its reason and, on the SMTP road, the composer opens again with everything as it was typed.
void SendMail(const MailRequest &request, const MailEnvironment &environment);

