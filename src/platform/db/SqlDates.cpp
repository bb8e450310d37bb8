/*
 * Turns the date values and texts that reach the database into QDateTime, then into canonical text
 * for binding, and converts QTime values separately.
 */
#include "platform/db/SqlDates.h"

#include <QRegularExpression>
#include <QTimeZone>

namespace parvela::db {

QString canonicalDateText(const QDateTime &value)
{
    return value.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

QVariant canonicalDateValue(const QVariant &value)
{
    const QDateTime dt = parseDateValue(value);
    // Returns a null value of string type rather than an invalid QVariant.
    if (!dt.isValid())
        return QVariant(QMetaType(QMetaType::QString));
    return canonicalDateText(dt);
}

QDateTime parseDateValue(const QVariant &value)
{
    if (!value.isValid() || value.isNull())
        return {};
    switch (value.typeId()) {
    case QMetaType::QDate:
        return value.toDate().startOfDay();
    case QMetaType::QDateTime: {
        const QDateTime dt = value.toDateTime();
        // Zoned values (UTC from ISO text, say) keep their wall-clock reading.
        return QDateTime(dt.date(), dt.time());
    }
    default:
        break;
    }
    const QString text = value.toString().trimmed();
    // Fractional seconds and a zone suffix are accepted but their values are not kept.
    static const QRegularExpression iso(QStringLiteral(
        R"(^(\d{4})-(\d{1,2})-(\d{1,2})(?:[ T](\d{1,2}):(\d{2})(?::(\d{2})(?:\.\d+)?)?)?(?:Z|[+-]\d{2}:?\d{2})?$)"));
    // Day comes first, with "/", "." or "-" as separators, so "03/04/yyyy" reads as day 3, month
    // 4; the year needs four digits.
    static const QRegularExpression dmy(QStringLiteral(
        R"(^(\d{1,2})[/.-](\d{1,2})[/.-](\d{4})(?: (\d{1,2}):(\d{2})(?::(\d{2}))?)?$)"));
    int y = 0, m = 0, d = 0, hh = 0, mm = 0, ss = 0;
    if (const auto match = iso.match(text); match.hasMatch()) {
        y = match.captured(1).toInt();
        m = match.captured(2).toInt();
        d = match.captured(3).toInt();
        // Groups that did not take part capture empty text, and toInt gives 0, so a date without a
        // time reads as midnight.
        hh = match.captured(4).toInt();
        mm = match.captured(5).toInt();
        ss = match.captured(6).toInt();
    } else if (const auto match2 = dmy.match(text); match2.hasMatch()) {
        d = match2.captured(1).toInt();
        m = match2.captured(2).toInt();
        y = match2.captured(3).toInt();
        hh = match2.captured(4).toInt();
        mm = match2.captured(5).toInt();
        ss = match2.captured(6).toInt();
    } else {
        return {};
    }
    // QDate and QTime check the ranges: day 31 in month 2 or hour 24 gives an invalid result.
    const QDate date(y, m, d);
    const QTime time(hh, mm, ss);
    if (!date.isValid() || !time.isValid())
        return {};
    return QDateTime(date, time);
}

QVariant toBindValue(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::QDate:
    case QMetaType::QDateTime:
        return canonicalDateValue(value);
    case QMetaType::QTime:
        // A time becomes "HH:mm:ss" text, and a null time becomes a null string.
        return value.isNull() ? QVariant(QMetaType(QMetaType::QString))
                              : QVariant(value.toTime().toString(QStringLiteral("HH:mm:ss")));
    default:
        return value;
    }
}

} // namespace parvela::db
