#pragma once

#include "platform/system/ProcessHook.h"

#include <QString>
#include <functional>

namespace parvela::text {

// The platform layer's messages are Spanish, like the application's own, and pass through the
// application's translation once it has installed its translator; until then they stand as written.
using Translator = std::function<QString(const QString &)>;

parvela::system::ProcessHook<Translator> &translatorHook();
QString translate(const QString &spanish);

} // namespace parvela::text
