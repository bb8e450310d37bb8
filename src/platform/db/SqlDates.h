#pragma once

#include <QDateTime>
#include <QVariant>

namespace parvela::db {

// Dates travel to and from the database as canonical text "YYYY-MM-DD HH:MM:SS", whatever form
// Qt hands them in. These are the only conversions the data layer uses.

// The canonical text of a date or date-time value; a null or invalid value gives a null QVariant.
QVariant canonicalDateValue(const QVariant &value);
QString canonicalDateText(const QDateTime &value);

// Reads every form a stored or bound date may take: QDate, QDateTime, "YYYY-MM-DD",
// "YYYY-MM-DD HH:MM[:SS[.zzz]]", ISO 8601 with "T" and an optional zone, "DD/MM/YYYY".
// An unreadable value gives an invalid QDateTime.
QDateTime parseDateValue(const QVariant &value);

// Bound parameters: dates become canonical text, everything else passes unchanged.
QVariant toBindValue(const QVariant &value);

} // namespace parvela::db
