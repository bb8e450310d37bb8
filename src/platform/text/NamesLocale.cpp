/*
 * Holds the names locale in a function-local static that starts as Spanish (Spain) and is replaced
 * whole by setNamesLocale.
 */
#include "platform/text/NamesLocale.h"

namespace parvela::text {

namespace {
QLocale &current()
{
    static QLocale locale(QLocale::Spanish, QLocale::Spain);
    return locale;
}
} // namespace

QLocale namesLocale()
{
    return current();
}

void setNamesLocale(const QLocale &locale)
{
    current() = locale;
}

} // namespace parvela::text
