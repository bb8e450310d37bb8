#pragma once

#include <QLocale>

namespace parvela::text {

// The language the names of months and days are written in (calendars, date pop-ups, dates
// formatted with names in reports and scripts): the program's language, Spanish until one is set.
// Numbers and dates keep the formats of the program's own locale (QLocale()); only names follow.
QLocale namesLocale();
void setNamesLocale(const QLocale &locale);

} // namespace parvela::text
