/*
 * Reads one column of the settings, in order of precedence: an installed source first, then the
 * current application context's settings row, and otherwise a null QVariant.
 */
#include "core/SettingsAccess.h"

#include "core/ApplicationContext.h"
#include "core/SettingsRow.h"

parvela::system::ProcessHook<SettingsSource> &SettingsSourceHook()
{
    static parvela::system::ProcessHook<SettingsSource> hook;
    return hook;
}

QVariant SettingsValue(const QString &column)
{
    // An installed source takes precedence even when the application context has a settings row.
    if (SettingsSourceHook())
        return SettingsSourceHook()(column);
    if (SettingsRow *settings = CurrentApplicationContext() ? CurrentApplicationContext()->settingsRow() : nullptr)
        return settings->value(column);
    return {};
}
