/*
 * Hands a mail to the desktop mail program by running xdg-email with arguments built from the
 * mail's fields. The runner is passed in, so any function with that signature can replace
 * QProcess. openInDesktopMailClient does not check addresses itself; refusedDesktopAddress is a
 * separate check.
 */
#include "platform/mail/DesktopMailClient.h"

#include <QProcess>

#include <algorithm>

namespace parvela::mail {

bool runProcess(const QString &program, const QStringList &arguments)
{
    return QProcess::startDetached(program, arguments);
}

QString refusedDesktopAddress(const DesktopMail &mail)
{
    for (const QString &address : mail.to + mail.cc + mail.bcc) {
        // Any character of the Other_Control category, such as a line feed, refuses the address.
        const bool control = std::any_of(address.begin(), address.end(), [](QChar c) { return c.category() == QChar::Other_Control; });
        if (control || address.startsWith(QLatin1Char('-')))
            return address;
    }
    return {};
}

QStringList xdgEmailArguments(const DesktopMail &mail)
{
    QStringList arguments;
    for (const QString &address : mail.to)
        arguments << QStringLiteral("--to") << address;
    for (const QString &address : mail.cc)
        arguments << QStringLiteral("--cc") << address;
    for (const QString &address : mail.bcc)
        arguments << QStringLiteral("--bcc") << address;
    if (!mail.subject.isEmpty())
        arguments << QStringLiteral("--subject") << mail.subject;
    if (!mail.body.isEmpty())
        arguments << QStringLiteral("--body") << mail.body;
    for (const QString &file : mail.attachments)
        arguments << QStringLiteral("--attach") << file;
    return arguments;
}

bool openInDesktopMailClient(const DesktopMail &mail, const ProcessRunner &runner)
{
    return runner(QStringLiteral("xdg-email"), xdgEmailArguments(mail));
}

} // namespace parvela::mail
