#pragma once

#include <QString>
#include <QUrl>
#include <functional>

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

// Opens what the text names with the desktop's handler, when it may be opened; returns false when
// refused or when the desktop could not open it.
bool openWithShell(const QString &text);

// The desktop's opener (QDesktopServices::openUrl); tests put a recorder in its place.
using UrlOpener = std::function<bool(const QUrl &)>;
void setUrlOpener(UrlOpener opener);

} // namespace parvela::ui
