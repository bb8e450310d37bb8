#pragma once

#include <QString>
#include <QVariant>
#include <functional>

// The services here read a few columns of the settings row (money decimals, background picture,
// mail subject and body) through this source, which the main window installs once the row is open.
using SettingsSource = std::function<QVariant(const QString &column)>;
void SetSettingsSource(SettingsSource source);

// The value of a column of the settings row; null while no source is installed.
QVariant SettingsValue(const QString &column);
