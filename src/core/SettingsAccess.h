#pragma once

#include "platform/system/ProcessHook.h"

#include <QString>
#include <QVariant>
#include <functional>

// The services here read a few columns of the settings row (money decimals, background picture,
// mail subject and body): the main window's row, or the source installed here in its place.
using SettingsSource = std::function<QVariant(const QString &column)>;
parvela::system::ProcessHook<SettingsSource> &SettingsSourceHook();

// The value of a column of the settings row; null while there is no row.
QVariant SettingsValue(const QString &column);
