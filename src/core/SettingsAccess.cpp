#include "app/SettingsAccess.h"

#include "app/FormMain.h"
#include "app/SettingsRow.h"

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
    if (FormMain && FormMain->QueryConfiguracion)
        return FormMain->QueryConfiguracion->value(column);
    return {};
}
