#include "ledgers/journal/JournalKeys.h"

#include "core/KeyGeneration.h"
#include "core/Localization.h"

#include <QLocale>

JournalDayFull::JournalDayFull(const QString &message) : ShownFailure(message)
{
}

QString JournalKeyPrefix(const QDate &date)
{
    const QString year = QString::number(date.year()).mid(2, 4);
    const QString month = QStringLiteral("%1").arg(date.month(), 2, 10, QLatin1Char('0'));
    const QString day = QStringLiteral("%1").arg(date.day(), 2, 10, QLatin1Char('0'));
    return year + month + day;
}

namespace {
// A candidate key for the day, checked not to have left it.
QString keyOfTheDay(const QDate &date, const QString &prefix, const QString &candidate)
{
    // The successor of the day's last number would be the first key of the next day.
    if (!candidate.startsWith(prefix))
        throw JournalDayFull(LocalizeText(QStringLiteral("El día %1 ya tiene todos sus números de apunte ocupados."))
                                 .arg(QLocale().toString(date, QLocale::ShortFormat)));
    return candidate;
}
} // namespace

QString NextJournalEntryKey(const QDate &date, parvela::db::Database &db, const QString &table,
                            const QString &keyField)
{
    const QString prefix = JournalKeyPrefix(date);
    const QString candidate = NextKeyValue(table, keyField, prefix + QLatin1Char('%'), db);
    if (candidate.isEmpty())
        return prefix + QStringLiteral("0001");
    return keyOfTheDay(date, prefix, candidate);
}

QString JournalEntryKeyAfter(const QDate &date, const QString &key)
{
    return keyOfTheDay(date, JournalKeyPrefix(date), NextCode(key));
}
