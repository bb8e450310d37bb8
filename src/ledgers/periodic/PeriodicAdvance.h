#pragma once

#include <QDateTime>
#include <QString>

// The two dates of a periodic entry that the generation reads and moves: the next date on which it
// falls due and the end date before which it is due (invalid: no end).
struct PeriodicDates {
    QDateTime next;
    QDateTime end;
};

// The dates after one generation of an entry with this periodicity, compared exactly: "Semanal"
// and "Quincenal" move the next date 7 and 15 days on; "Mensual", "Bimensual", "Trimestral",
// "Semestral" and "Anual" 1, 2, 3, 6 and 12 calendar months (a day the target month lacks becomes
// its last day); "Una vez" keeps the next date and ends the entry the day before it; any other
// periodicity changes nothing. The time of day stays.
PeriodicDates AdvancePeriodicDates(const QString &periodicity, const PeriodicDates &dates);
