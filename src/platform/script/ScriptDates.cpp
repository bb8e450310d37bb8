/*
 * Converts between Qt dates and the script's day numbers, which count from a fixed epoch and hold
 * the time of day as the fractional part.
 */
#include "platform/script/ScriptDates.h"

#include <cmath>

namespace parvela::script {

namespace {
const QDate &epoch()
{
    static const QDate day(1899, 12, 30);
    return day;
}
constexpr double msPerDay = 86400000.0;
} // namespace

double dateToDays(const QDate &date)
{
    return double(epoch().daysTo(date));
}

double composeDays(const QDate &date, const QTime &time)
{
    const double days = dateToDays(date);
    const double fraction = time.isValid() ? time.msecsSinceStartOfDay() / msPerDay : 0.0;
    // For days before the epoch the fraction is subtracted, e.g. 29 Dec 1899 06:00 gives -1 - 0.25
    // = -1.25, and daysToDateTime reads that back as day -1 at 06:00.
    return days >= 0 ? days + fraction : days - fraction;
}

double dateTimeToDays(const QDateTime &dateTime)
{
    return composeDays(dateTime.date(), dateTime.time());
}

QDate daysToDate(double days)
{
    // Non-finite or far out-of-range values give an invalid date instead of an overflowing day
    // count.
    if (!std::isfinite(days) || std::fabs(days) > 3.0e6)
        return QDate();
    return epoch().addDays(qint64(std::trunc(days)));
}

QDateTime daysToDateTime(double days)
{
    const QDate date = daysToDate(days);
    if (!date.isValid())
        return QDateTime();
    double fraction = std::fabs(days - std::trunc(days));
    int ms = int(std::llround(fraction * msPerDay));
    // A fraction just under 1 can round up to a full day, so it is held at the day's last
    // millisecond.
    if (ms >= 86400000)
        ms = 86399999;
    return QDateTime(date, QTime::fromMSecsSinceStartOfDay(ms));
}

} // namespace parvela::script
