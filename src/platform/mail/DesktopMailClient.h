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

// Starts a program with its arguments and waits for it; true when it ran and ended well.
using ProcessRunner = std::function<bool(const QString &program, const QStringList &arguments)>;
// The runner of the system: the program is started and waited for.
bool runProcess(const QString &program, const QStringList &arguments);

// The arguments of xdg-email for the mail.
QStringList xdgEmailArguments(const DesktopMail &mail);
// Opens the mail in the desktop's mail program through xdg-email; true when it was handed over.
bool openInDesktopMailClient(const DesktopMail &mail, const ProcessRunner &runner = runProcess);

} // namespace parvela::mail
