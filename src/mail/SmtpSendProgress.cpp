/*
 * Wraps parvela::ui::runWhileAnswering for SMTP sends, tying the window's stop button and progress
 * to one SmtpSendControl shared with the worker.
 */
#include "mail/SmtpSendProgress.h"

#include "core/Localization.h"
#include "platform/ui/WorkWhileAnswering.h"

using parvela::mail::SmtpSendControl;

void RunSmtpSendWhileAnswering(const std::function<void(SmtpSendControl &)> &work, QWidget *parent)
{
    SmtpSendControl control;
    const parvela::ui::WorkProgressWindow window{QStringLiteral("SmtpSendProgress"), LocalizeText(QStringLiteral("Correo")),
                                               LocalizeText(QStringLiteral("Enviando el correo...")),
                                               LocalizeText(QStringLiteral("Deteniendo el envío..."))};
    // Stopping only sets the flag; the worker checks it and ends on its own.
    parvela::ui::runWhileAnswering([&work, &control] { work(control); }, window, [&control] { control.stop = true; },
                                   [&control]() -> int {
                                       // The total is read once so the test and the division use
                                       // the same value. 250 of 1000 bytes gives 250 per mille,
                                       // and a total of 0 gives -1.
                                       const qint64 total = control.bytesTotal;
                                       return total > 0 ? int(control.bytesSent * 1000 / total) : -1;
                                   },
                                   parent);
}
