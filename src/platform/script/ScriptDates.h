#pragma once

#include <QDateTime>

namespace parvela::script {

// Dates in scripts are doubles: whole days since 30 December 1899 plus the time as a fraction.
double dateTimeToDays(const QDateTime &dateTime);
double dateToDays(const QDate &date);
QDateTime daysToDateTime(double days);
QDate daysToDate(double days);
// Whole days and time of day rebuilt into one value (negative days keep a positive time, as Delphi).
double composeDays(const QDate &date, const QTime &time);

} // namespace parvela::script
