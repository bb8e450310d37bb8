#include "platform/mail/DesktopMailClient.h"

#include <QProcess>

namespace parvela::mail {

bool runProcess(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForStarted())
        return false;
    process.waitForFinished(-1);
    return process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

QStringList xdgEmailArguments(const DesktopMail &mail)
{
    QStringList arguments;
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
    arguments << mail.to;
    return arguments;
}

bool openInDesktopMailClient(const DesktopMail &mail, const ProcessRunner &runner)
{
    return runner(QStringLiteral("xdg-email"), xdgEmailArguments(mail));
}

} // namespace parvela::mail
