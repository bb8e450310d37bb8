/*
 * Routes platform messages through a process-wide hook holding the application's translator,
 * returning the Spanish text unchanged while none is set.
 */
#include "platform/text/Translate.h"

namespace parvela::text {

parvela::system::ProcessHook<Translator> &translatorHook()
{
    static parvela::system::ProcessHook<Translator> hook;
    return hook;
}

QString translate(const QString &spanish)
{
    const Translator &translator = translatorHook().function();
    return translator ? translator(spanish) : spanish;
}

} // namespace parvela::text
