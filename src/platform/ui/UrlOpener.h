#pragma once

#include <QUrl>
#include <functional>

namespace parvela::ui {

// Hands a file or a web address to the desktop ("open" through the shell); the result is not
// reported. Tests replace the opener to see what would have been opened.
using UrlOpenerFunction = std::function<void(const QUrl &)>;

void openUrl(const QUrl &url);
// Installs another opener; an empty one puts the desktop's back.
void setUrlOpener(UrlOpenerFunction opener);

} // namespace parvela::ui
