#pragma once

#include <QDate>
#include <QDateTime>
#include <QLocale>
#include <QString>
#include <optional>

namespace parvela::text {

// Reads a date typed the way the locale writes its short dates: day, month and year in the order of
// the locale's short format, separated by that format's separator, day and month in one or two
// digits ("1/3/26", "01/03/2026"), or written without separators as six or eight digits, day and
// month in two each ("010326", "01032026"). The year is written with two digits (the year nearest
// to today within fifty years) or four; blanks around the text are ignored. Anything else (a year
// of one or three digits, none at all), or a date that does not exist, reads as no date.
std::optional<QDate> readShortDate(const QString &text, const QLocale &locale,
                                   const QDate &today = QDate::currentDate());

// The locale's short date format with day and month in two digits and the year in four ("dd/MM/yyyy").
QString shortDateFormat(const QLocale &locale);
// A date as the locale writes its short dates, in that form ("05/11/2026").
QString shortDateText(const QDate &date, const QLocale &locale);
// A date and time as date-time fields show them: the short date, and the time only when it is not
// midnight.
QString dateTimeText(const QDateTime &value, const QLocale &locale);

// The separator of the locale's short date format ("/" when the format has none).
QChar shortDateSeparator(const QLocale &locale);

} // namespace parvela::text
