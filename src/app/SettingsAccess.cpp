/*
 * Keeps one installed column reader; SettingsValue calls it, or returns a null QVariant while none
 * is installed.
 */
#include "app/SettingsAccess.h"

namespace {
SettingsSource &installed()
{
    static SettingsSource source;
    return source;
}
} // namespace

void SetSettingsSource(SettingsSource source)
{
    installed() = std::move(source);
}

QVariant SettingsValue(const QString &column)
{
    return installed() ? installed()(column) : QVariant();
}
