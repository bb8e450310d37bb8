#pragma once

#include <QIcon>
#include <QString>

namespace parvela::ui {

// Icons of the installed desktop icon theme (Breeze), looked up by their theme names.
// A name the theme lacks gives a null icon.
QIcon themeIcon(const QString &name);

// Switches every theme icon to another installed theme (a dark one under a dark skin); an empty
// name puts the default theme back.
void setIconTheme(const QString &theme);

} // namespace parvela::ui
