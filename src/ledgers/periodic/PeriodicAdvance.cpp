/*
 * Computes a periodic entry's dates after one generation, from a table of periods given in days or
 * calendar months. "Una vez" ends the entry instead of moving it.
 */
#include "ledgers/periodic/PeriodicAdvance.h"

#include <QHash>

namespace {

// A wall-clock reading without a time zone, so that no daylight-saving change can move it.
QDateTime onDay(const QDate &day, const QTime &time)
{
    // UTC is used only as a zone that has no daylight-saving shifts.
    return QDateTime(day, time, Qt::UTC);
}

struct Period {
    int days = 0;
    int months = 0;
};

const QHash<QString, Period> &periods()
{
    static const QHash<QString, Period> known{
        {QStringLiteral("Semanal"), {7, 0}},     {QStringLiteral("Quincenal"), {15, 0}},
        {QStringLiteral("Mensual"), {0, 1}},     {QStringLiteral("Bimensual"), {0, 2}},
        {QStringLiteral("Trimestral"), {0, 3}},  {QStringLiteral("Semestral"), {0, 6}},
        {QStringLiteral("Anual"), {0, 12}},
    };
    return known;
}

} // namespace

PeriodicDates AdvancePeriodicDates(const QString &periodicity, const PeriodicDates &dates)
{
    // An entry with no valid next date is returned unchanged.
    if (!dates.next.isValid())
        return dates;
    const QDate day = dates.next.date();
    const QTime time = dates.next.time();
    PeriodicDates after = dates;
    if (periodicity == QLatin1String("Una vez")) {
        // The end becomes the day before the next date, at the same time, so the next date is no
        // longer before the end and the entry is no longer due.
        after.end = onDay(day.addDays(-1), time);
        return after;
    }
    const auto period = periods().constFind(periodicity);
    if (period == periods().constEnd())
        return after;
    // Days are added before months, and each period sets only one of the two.
    after.next = onDay(day.addDays(period->days).addMonths(period->months), time);
    return after;
}
