#include "platform/text/Translate.h"

namespace parvela::text {

namespace {
Translator &installed()
{
    static Translator translator;
    return translator;
}
} // namespace

void setTranslator(Translator translator)
{
    installed() = std::move(translator);
}

QString translate(const QString &spanish)
{
    const Translator &translator = installed();
    return translator ? translator(spanish) : spanish;
}

} // namespace parvela::text
