#include "platform/ui/ThemeIcons.h"

#include <QDir>

namespace parvela::ui {

namespace {
const QString DefaultIconTheme = QStringLiteral("breeze");

void useIconTheme()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    QStringList paths = QIcon::themeSearchPaths();
    const QString systemIcons = QStringLiteral("/usr/share/icons");
    if (!paths.contains(systemIcons) && QDir(systemIcons).exists())
        paths.append(systemIcons);
    QIcon::setThemeSearchPaths(paths);
    QIcon::setThemeName(DefaultIconTheme);
}
} // namespace

void setIconTheme(const QString &theme)
{
    useIconTheme();
    // Icons made from the theme look their pictures up again once the theme has changed.
    QIcon::setThemeName(theme.isEmpty() ? DefaultIconTheme : theme);
}

QIcon themeIcon(const QString &name)
{
    useIconTheme();
    return QIcon::fromTheme(name);
}

} // namespace parvela::ui
