#pragma once

#include <QString>
#include <QStringList>
#include <functional>

namespace parvela::mail {

// A mail handed to the desktop's own mail program, which shows it to the user to send.
struct DesktopMail {
    QStringList to;
    QStringList cc;
    QStringList bcc;
    QString subject;
    QString body;
    QStringList attachments;
};

// Starts a program with its arguments; true when it could be started.
using ProcessRunner = std::function<bool(const QString &program, const QStringList &arguments)>;
// The runner of the system: the program is started detached, not waited for (a mail program
// may stay open for as long as the person writes).
bool runProcess(const QString &program, const QStringList &arguments);

// The first address of the mail that may not be handed over: one that starts with "-" (it would
// read as an option) or holds a control character. Empty when all may.
QString refusedDesktopAddress(const DesktopMail &mail);
// The arguments of xdg-email for the mail; every address goes after its own option (--to, --cc,
// --bcc), so that none is read as an option or as a mailto: address with fields of its own.
QStringList xdgEmailArguments(const DesktopMail &mail);
// Opens the mail in the desktop's mail program through xdg-email; true when it was handed over.
bool openInDesktopMailClient(const DesktopMail &mail, const ProcessRunner &runner = runProcess);

} // namespace parvela::mail
