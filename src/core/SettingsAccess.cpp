#include "core/SettingsAccess.h"

#include "core/ApplicationContext.h"
#include "core/SettingsRow.h"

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
    if (installed())
        return installed()(column);
    if (SettingsRow *settings = CurrentApplicationContext() ? CurrentApplicationContext()->settingsRow() : nullptr)
        return settings->value(column);
    return {};
}
