#pragma once

#include <QString>
#include <functional>

namespace parvela::text {

// The platform layer's messages are Spanish, like the application's own, and pass through the
// application's translation once it has installed its translator; until then they stand as written.
using Translator = std::function<QString(const QString &)>;

void setTranslator(Translator translator);
QString translate(const QString &spanish);

} // namespace parvela::text
