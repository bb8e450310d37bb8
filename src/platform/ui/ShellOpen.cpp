/*
 * Decides what a stored text may be opened as, and hands only allowed targets to the URL opener.
 * Patterns are tried in a fixed order: web, www, mailto, bare mail, file URL, other scheme, and
 * last a plain path. Files pass only when they exist, are regular files and do not look runnable.
 */
#include "platform/ui/ShellOpen.h"

#include "platform/ui/UrlOpener.h"

#include <QFileInfo>
#include <QMimeDatabase>
#include <QRegularExpression>

namespace parvela::ui {

namespace {

// A file counts as runnable by any of three tests: its executable bit, a launcher suffix in any
// case, or a MIME type inheriting one of the program types.
bool isRunnable(const QFileInfo &file)
{
    if (file.isExecutable())
        return true;
    static const QStringList launchers = {
        QStringLiteral("desktop"), QStringLiteral("sh"),  QStringLiteral("bash"), QStringLiteral("exe"),
        QStringLiteral("bat"),     QStringLiteral("cmd"), QStringLiteral("com"),  QStringLiteral("msi"),
        QStringLiteral("jar"),     QStringLiteral("appimage"), QStringLiteral("run"), QStringLiteral("py"),
        QStringLiteral("pl"),      QStringLiteral("vbs"), QStringLiteral("js"),   QStringLiteral("lnk"),
        QStringLiteral("scr"),     QStringLiteral("deb"), QStringLiteral("rpm")};
    if (launchers.contains(file.suffix(), Qt::CaseInsensitive))
        return true;
    const QMimeType type = QMimeDatabase().mimeTypeForFile(file);
    for (const char *runnable : {"application/x-executable", "application/x-sharedlib", "application/x-desktop",
                                 "application/x-shellscript", "application/x-ms-dos-executable"}) {
        if (type.inherits(QString::fromLatin1(runnable)))
            return true;
    }
    return false;
}

ShellOpenRequest fileRequest(const QString &path)
{
    const QFileInfo file(path);
    // Missing paths, folders and anything runnable give the default request, whose target is
    // Refused.
    if (!file.exists() || !file.isFile() || isRunnable(file))
        return {};
    return {ShellTarget::File, QUrl::fromLocalFile(file.absoluteFilePath())};
}

} // namespace

ShellOpenRequest classifyShellTarget(const QString &text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return {};
    static const QRegularExpression web(QStringLiteral("^https?://\\S+$"), QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression www(QStringLiteral("^www\\.\\S+$"), QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression mail(QStringLiteral("^[^@\\s/:]+@[^@\\s/:]+$"));
    if (web.match(trimmed).hasMatch()) {
        const QUrl url(trimmed, QUrl::StrictMode);
        return url.isValid() ? ShellOpenRequest{ShellTarget::Web, url} : ShellOpenRequest{};
    }
    if (www.match(trimmed).hasMatch())
        return {ShellTarget::Web, QUrl(QStringLiteral("http://") + trimmed)};
    if (trimmed.startsWith(QLatin1String("mailto:"), Qt::CaseInsensitive))
        return {ShellTarget::Mail, QUrl(trimmed)};
    if (mail.match(trimmed).hasMatch())
        return {ShellTarget::Mail, QUrl(QStringLiteral("mailto:") + trimmed)};
    if (trimmed.startsWith(QLatin1String("file:"), Qt::CaseInsensitive)) {
        const QUrl url(trimmed);
        return url.isLocalFile() ? fileRequest(url.toLocalFile()) : ShellOpenRequest{};
    }
    // A scheme followed by a slash or backslash, as in "C:\notes.txt", is not caught here and goes
    // on to be tried as a path.
    if (trimmed.contains(QRegularExpression(QStringLiteral("^[A-Za-z][A-Za-z0-9+.-]*:(?![\\\\/])"))))
        return {}; // another scheme
    return fileRequest(trimmed);
}

bool openWithShell(const QString &text)
{
    const ShellOpenRequest request = classifyShellTarget(text);
    if (request.target == ShellTarget::Refused)
        return false;
    // False also when the opener fails on an allowed target.
    return openUrl(request.url);
}

} // namespace parvela::ui
