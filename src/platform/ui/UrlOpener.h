#pragma once

#include "platform/system/ProcessHook.h"

#include <QUrl>
#include <functional>

namespace parvela::ui {

// Hands a file or a web address to the desktop ("open" through the shell). Every opening of the
// program goes through the one opener here: the desktop's (QDesktopServices::openUrl) unless
// replaced; tests replace it to see what would have been opened.
using UrlOpener = std::function<bool(const QUrl &)>;
parvela::system::ProcessHook<UrlOpener> &urlOpenerHook();

// False when the opener could not open it.
bool openUrl(const QUrl &url);

} // namespace parvela::ui
