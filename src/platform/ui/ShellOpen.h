#pragma once

#include <QString>
#include <QUrl>

namespace parvela::ui {

// What a stored text may be opened as. Only web addresses, mail addresses and existing files that
// cannot run are handed to the desktop; anything else (programs, scripts, launchers, folders,
// other schemes) is refused.
enum class ShellTarget { Refused, Web, Mail, File };

struct ShellOpenRequest {
    ShellTarget target = ShellTarget::Refused;
    QUrl url;
};

// Classifies a text: "http(s)://..." and "www...." are web addresses, "mailto:..." and a bare
// address with one "@" are mail, a path (or file:// URL) of an existing file that is neither
// executable nor a launcher is a file.
ShellOpenRequest classifyShellTarget(const QString &text);

// Opens what the text names through the URL opener (UrlOpener.h), when it may be opened; returns
// false when refused or when it could not be opened.
bool openWithShell(const QString &text);

} // namespace parvela::ui
